/*
 * Reads a model file into a scene and builds a window around it, with a 3D view in the middle and
 * docks for switches and animation. The window owns the scene; the view, the check boxes and the
 * panel act on that one object, and a change made here is followed by a view update. Frame changes
 * come together in ShowFrame, which keeps scene, label and view in step. The view must be gone
 * before the scene is destroyed, which the destructor sees to.
 */
#include "ui/FlexViewerWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/MappedFile.h"
#include "ui/AnimationPanel.h"
#include "ui/FlexViewerView.h"

namespace {

using Overlay = FlexModelScene::Overlay;

struct OverlayEntry {
    Overlay overlay;
    const char* label;
    const char* name;
    const char* swatch;  // the colour its markers or lines are drawn in
};

// BuildOverlayList makes one row per entry and sizes its box vector by this table, so each
// overlay's enum value must be below the number of entries.
const OverlayEntry kOverlays[] = {
    {Overlay::Clusters, "Skeleton clusters", "flexViewerClusters", "#ffd919"},
    {Overlay::References, "Reference points", "flexViewerReferences", "#ff40e6"},
    {Overlay::Normals, "Vertex normals", "flexViewerNormals", "#4de6ff"},
};

// One frame with data is enough, because the switches apply to the whole model and not to the
// frame on show. Normals are judged by the vertex positions, so a frame with vertices counts as
// having them.
bool AnyFrameHas(const FlexModelFrames& model, Overlay overlay)
{
    for (const FlexDecodedFrame& frame : model.frames) {
        if (overlay == Overlay::Clusters ? !frame.clusters.empty()
            : overlay == Overlay::References ? !frame.references.empty()
                                             : !frame.positions.empty())
            return true;
    }
    return false;
}

}  // namespace

// Needs a scene with at least one frame, since the closing ShowFrame(0) looks up the frame's name.
FlexViewerWindow::FlexViewerWindow(const QString& path, std::unique_ptr<FlexModelScene> scene,
                                   const QString& skinPath, QWidget* parent)
    : QMainWindow(parent, Qt::Window), path_(path), skinPath_(skinPath), scene_(std::move(scene))
{
    // Closing deletes the window, so it must be created with new, and a pointer to it must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("flexViewer");
    setWindowTitle(QString("%1 - Flex Model Viewer").arg(QFileInfo(path).fileName()));

    view_ = new FlexViewerView(*scene_, this);
    view_->setObjectName("flexViewerView");
    setCentralWidget(view_);

    QMenu* viewMenu = menuBar()->addMenu("&View");
    // As a menu shortcut Home also works while a check box or button in the window has the focus,
    // not just the view.
    QAction* frameAll = viewMenu->addAction("&Frame All", view_, &FlexViewerView::FrameAll);
    frameAll->setShortcut(Qt::Key_Home);
    frameAll->setStatusTip("Moves the camera back until every frame shows whole");
    QAction* close = viewMenu->addAction("&Close", this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);

    QWidget* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 4, 4, 4);
    sideLayout->addWidget(BuildNodeList());
    sideLayout->addWidget(BuildOverlayList());
    const FlexHeader& header = scene_->Model().header;
    auto* skin = new QLabel(side);
    skin->setObjectName("flexViewerSkin");
    skin->setWordWrap(true);
    skin->setText(skinPath_.isEmpty()
                      ? QString("Skin %1 x %2: no image found beside the file; the checker shows the mapping.")
                            .arg(header.skinWidth)
                            .arg(header.skinHeight)
                      : QString("Skin %1 x %2: %3").arg(header.skinWidth).arg(header.skinHeight).arg(skinPath_));
    sideLayout->addWidget(skin);
    sideLayout->addStretch(1);
    AddDock("Model", "flexViewerModelDock", side, Qt::RightDockWidgetArea);

    panel_ = new AnimationPanel(this);
    QStringList names;
    for (const FlexDecodedFrame& frame : scene_->Model().frames)
        names << QString::fromStdString(frame.name);
    panel_->SetFrames(names, path);
    connect(panel_, &AnimationPanel::frameChosen, this, &FlexViewerWindow::ShowFrame);
    panel_->InstallKeys(this);
    // Stopping goes back to the frame shown at open.
    connect(panel_, &AnimationPanel::runEnded, this, [this] { ShowFrame(0); });
    AddDock("Animation", "flexViewerAnimationDock", panel_, Qt::BottomDockWidgetArea);

    frameLabel_ = new QLabel(this);
    frameLabel_->setObjectName("flexViewerFrame");
    statusBar()->addWidget(frameLabel_, 1);
    statusBar()->addPermanentWidget(new QLabel(QString("%1 vertices, %2 triangles, %3 frames")
                                                   .arg(header.vertexCount)
                                                   .arg(header.triangleCount)
                                                   .arg(header.frameCount)));

    resize(1000, 720);
    // The panel is set first; the direct call then fills the view and the label without relying on
    // the panel to signal frame 0.
    panel_->ShowFrame(0);
    ShowFrame(0);
}

FlexViewerWindow::~FlexViewerWindow()
{
    // The scene goes before the widgets: hiding the panel on the way out
    // ends its run, which must no longer reach this window, and the view
    // draws the scene, so it goes first.
    disconnect(panel_, nullptr, this, nullptr);
    // Members are destroyed after this body and the remaining child widgets later still, in the
    // base class. Deleting the view here lets it go while scene_ still exists, and it takes itself
    // off the parent's child list, so it is not deleted twice.
    delete view_;
    view_ = nullptr;
}

void FlexViewerWindow::AddDock(const QString& title, const QString& name, QWidget* content, Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(title, this);
    dock->setObjectName(name);
    // The closable feature is left out, so a dock can be moved or floated but has no close button
    // that would make its controls disappear.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(content);
    addDockWidget(area, dock);
}

// Needs view_ and scene_ in place, as the check boxes act on both. Boxes are added in node order
// and empty nodes get one too, so the index in nodeBoxes_ is the node number that NodeBox expects.
QWidget* FlexViewerWindow::BuildNodeList()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(new QLabel("<b>Mesh nodes</b>", box));
    for (int n = 0; n < scene_->NodeCount(); ++n) {
        const int triangles = scene_->NodeTriangleCount(n);
        auto* check = new QCheckBox(
            triangles > 0 ? QString("Node %1 (%2 triangles)").arg(n).arg(triangles) : QString("Node %1 (empty)").arg(n),
            box);
        check->setObjectName(QString("flexViewerNode%1").arg(n));
        check->setChecked(scene_->NodeShown(n));
        check->setEnabled(triangles > 0);
        // Connected after setChecked, so taking over the scene's present state does not write it
        // back. The node number is captured by value because the loop variable is gone when the
        // box is clicked.
        connect(check, &QCheckBox::toggled, this, [this, n](bool on) {
            scene_->SetNodeShown(n, on);
            view_->update();
        });
        layout->addWidget(check);
        nodeBoxes_.push_back(check);
    }
    auto* buttons = new QHBoxLayout;
    for (bool on : {true, false}) {
        auto* button = new QPushButton(on ? "All" : "None", box);
        button->setObjectName(on ? "flexViewerAllNodes" : "flexViewerNoNodes");
        connect(button, &QPushButton::clicked, this, [this, on] {
            // The scene is changed through the boxes and not directly, so both stay in agreement.
            // setChecked signals only on a real change, so boxes already in the wanted state cause
            // no work; disabled boxes belong to empty nodes and are passed over.
            for (QCheckBox* check : nodeBoxes_)
                if (check->isEnabled())
                    check->setChecked(on);
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    return box;
}

QWidget* FlexViewerWindow::BuildOverlayList()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(new QLabel("<b>Show</b>", box));
    // Sized up front because the boxes are stored by enum value and not appended, which lets
    // OverlayBox find them whatever the order of the table.
    overlayBoxes_.resize(std::size(kOverlays));
    for (const OverlayEntry& entry : kOverlays) {
        const Overlay overlay = entry.overlay;
        const bool present = AnyFrameHas(scene_->Model(), overlay);
        auto* check = new QCheckBox(present ? QString(entry.label) : QString("%1 (none in the file)").arg(entry.label),
                                    box);
        check->setObjectName(entry.name);
        // An overlay the file has no data for shows unchecked even if its scene flag is on; the
        // flag itself is left alone.
        check->setChecked(present && scene_->OverlayShown(overlay));
        check->setEnabled(present);
        connect(check, &QCheckBox::toggled, this, [this, overlay](bool on) {
            scene_->SetOverlayShown(overlay, on);
            view_->update();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(check, 1);
        row->addWidget(new QLabel(QString("<span style=\"color:%1\">&#9632;</span>").arg(entry.swatch), box));
        layout->addLayout(row);
        overlayBoxes_[int(overlay)] = check;
    }
    return box;
}

void FlexViewerWindow::ShowFrame(int k)
{
    scene_->ShowFrame(k);
    // The scene may settle on another index than k, so the label uses the one it reports. Indices
    // start at 0 and the label at 1: index 0 of 12 reads "Frame 1 of 12".
    const int shown = scene_->CurrentFrame();
    frameLabel_->setText(QString("Frame %1 of %2: %3")
                             .arg(shown + 1)
                             .arg(scene_->FrameCount())
                             .arg(QString::fromStdString(scene_->Model().frames[shown].name)));
    view_->update();
}

// Maps and decodes the file, wraps the result in a scene, loads the skin and only then creates the
// window, so a failure leaves no window behind. The reason is written on failure only, and may be
// null if the caller does not want it.
FlexViewerWindow* OpenFlexViewer(const QString& path, QWidget* parent, QString* reason)
{
    auto fail = [&](const std::string& why) -> FlexViewerWindow* {
        if (reason)
            *reason = QString::fromStdString(why);
        return nullptr;
    };
    const std::string file = path.toStdString();
    FlexModelFrames model;
    {
        // The mapping object lives only for this block, so the decoded model must hold its own
        // data by the end of it.
        MappedFile mapped;
        std::string why;
        if (!mapped.Open(file, &why))
            return fail(why);
        if (!DecodeFlexModelImage(mapped.Bytes(), model, why))
            return fail(why);
    }
    auto scene = std::make_unique<FlexModelScene>(std::move(model));
    const QString skinPath = QString::fromStdString(scene->LoadSkinBeside(file));
    auto* window = new FlexViewerWindow(path, std::move(scene), skinPath, parent);
    window->show();
    // Framing depends on the view's width and height, so it waits until show() has laid out the
    // window.
    window->View()->FrameAll();
    return window;
}
