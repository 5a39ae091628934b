#pragma once
// The tool's modal dialogs. Each keeps its controls reachable, so tests can
// check captions, limits and answers without clicking through them.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "platform/FrameHost.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class JoystickDevice;

// The program's icon: a jointed figure.
QIcon ProgramIcon();

// Names are limited to 15 characters where they end up in 16-byte fields.
constexpr int kNameLimit = 15;

// Frame-name dialog: an edit field above an always-visible list of the
// caller's names (in the caller's order, the first one preselected).
class FrameNameDialog : public QDialog {
public:
    FrameNameDialog(const std::vector<std::string>& names, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return edit_; }
    QListWidget* List() const { return list_; }
    std::string Text() const;

private:
    QLineEdit* edit_;
    QListWidget* list_;
};

// A single edit field that starts empty: the pose-name and group-name dialogs.
class NameDialog : public QDialog {
public:
    NameDialog(const QString& caption, int maxLength, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return edit_; }
    std::string Text() const;

private:
    QLineEdit* edit_;
};

// Group choice: the names sorted, the first preselected.
class GroupChoiceDialog : public QDialog {
public:
    GroupChoiceDialog(const std::vector<std::string>& names, QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    // The chosen name; none when the list is empty.
    std::optional<std::string> Chosen() const;

private:
    QListWidget* list_;
};

class ControlDeviceDialog : public QDialog {
public:
    ControlDeviceDialog(const ControlDeviceChoice& initial, QWidget* parent = nullptr);
    ControlDeviceChoice Choice() const;
    QRadioButton* TargetButton(int target) const { return target_[target]; }
    QRadioButton* DeviceButton(int device) const { return device_[device]; }

private:
    QRadioButton* target_[2];
    QRadioButton* device_[3];
};

// One check box per label; the Torso box drives nodes 0 and 1 together.
class MeshNodesDialog : public QDialog {
public:
    static constexpr int kBoxCount = 15;

    MeshNodesDialog(const MeshNodeSwitches& initial, QWidget* parent = nullptr);
    MeshNodeSwitches Switches() const;
    QCheckBox* Box(int index) const { return boxes_[index]; }

private:
    MeshNodeSwitches initial_;
    QCheckBox* boxes_[kBoxCount];
};

class AboutDialog : public QDialog {
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

class JoystickSetupDialog : public QDialog {
public:
    JoystickSetupDialog(const JoystickDevice& device, QWidget* parent = nullptr);
    double DeadZone() const;
    double Speed() const;

private:
    QDoubleSpinBox* deadZone_;
    QDoubleSpinBox* speed_;
};
