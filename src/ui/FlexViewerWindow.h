#pragma once
// The FlexModel viewer: a window of its own that shows an exported .fm file
// as a game sees it, one frame at a time, played with the animation panel.
// Each mesh node can be switched on and off, and the skeleton cluster points,
// the reference points and the vertex normals can be shown over the model.
// The window deletes itself when closed; several may be open at once.

#include <QMainWindow>
#include <QString>

#include <memory>
#include <vector>

#include "app/FlexModelScene.h"

class AnimationPanel;
class FlexViewerView;
class QCheckBox;
class QLabel;

class FlexViewerWindow : public QMainWindow {
    Q_OBJECT

public:
    FlexViewerWindow(const QString& path, std::unique_ptr<FlexModelScene> scene, const QString& skinPath,
                     QWidget* parent = nullptr);
    ~FlexViewerWindow() override;

    const QString& Path() const { return path_; }
    // Where the skin image came from; empty while the checker shows the mapping.
    const QString& SkinPath() const { return skinPath_; }
    FlexModelScene& Scene() { return *scene_; }
    const FlexModelFrames& Model() const { return scene_->Model(); }
    int CurrentFrame() const { return scene_->CurrentFrame(); }
    const C3dShape& NodeShape(int n) const { return scene_->NodeShape(n); }

    FlexViewerView* View() const { return view_; }
    AnimationPanel* Panel() const { return panel_; }
    QCheckBox* NodeBox(int n) const { return nodeBoxes_[n]; }
    QCheckBox* OverlayBox(FlexModelScene::Overlay overlay) const { return overlayBoxes_[int(overlay)]; }

public slots:
    // Shows frame k (clamped) in the view and on the status line.
    void ShowFrame(int k);

private:
    QWidget* BuildNodeList();
    QWidget* BuildOverlayList();
    void AddDock(const QString& title, const QString& name, QWidget* content, Qt::DockWidgetArea area);

    QString path_;
    QString skinPath_;
    std::unique_ptr<FlexModelScene> scene_;
    FlexViewerView* view_ = nullptr;
    AnimationPanel* panel_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    std::vector<QCheckBox*> nodeBoxes_;
    std::vector<QCheckBox*> overlayBoxes_;
};

// Opens the viewer on an .fm; null with the reason when the file cannot be read or fails the walk.
FlexViewerWindow* OpenFlexViewer(const QString& path, QWidget* parent, QString* reason);
