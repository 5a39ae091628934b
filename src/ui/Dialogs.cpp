/*
 * Builds the small modal dialogs and paints the program icon. The dialogs share one pattern:
 * Prepare sets caption and modality, the constructor fills the widgets, and AddOkCancel ties the
 * buttons to accept and reject. Results are read from the widgets through getters, which do not
 * tell whether the user cancelled, so the caller has to check how the dialog was closed.
 */
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "skeleton/SkeletonTables.h"
#include "ui/InputDevices.h"

namespace {

// Room for the caption in the title bar.
constexpr int kMinimumWidth = 340;

// Appends the button row to the end of the layout, so callers add their own widgets first. With
// cancel false only OK appears.
QDialogButtonBox* AddOkCancel(QDialog* dialog, QBoxLayout* layout, bool cancel = true)
{
    auto* buttons = new QDialogButtonBox(cancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                : QDialogButtonBox::Ok,
                                         dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

void Prepare(QDialog* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    dialog->setMinimumWidth(kMinimumWidth);
    dialog->setModal(true);
}

}  // namespace

// Paints one pixmap per size from a drawing laid out on a 32 by 32 grid, so small icons are drawn
// afresh rather than shrunk. Needs the application object, as a QPixmap does.
QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap holds undefined pixels, and the corners outside the rounded square must be
        // clear.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At size 48 the scale is 1.5, so the head's radius of 3.2 units covers 4.8 pixels.
        painter.scale(size / 32.0, size / 32.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(24, 40, 88));
        painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        // Bones in white, joints in blue.
        const QPointF head(16, 7), neck(16, 11), hips(16, 19), hands[2] = {{8, 17}, {24, 17}},
                      feet[2] = {{10, 28}, {22, 28}};
        painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(neck, hips);
        for (int side = 0; side < 2; ++side) {
            painter.drawLine(neck, hands[side]);
            painter.drawLine(hips, feet[side]);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(90, 150, 255));
        for (QPointF joint : {head, neck, hips, hands[0], hands[1], feet[0], feet[1]})
            painter.drawEllipse(joint, joint == head ? 3.2 : 2.0, joint == head ? 3.2 : 2.0);
        // The painter has to finish before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Keeps the field and the list in step in both directions without a loop: setText does not send
// textEdited, and typing changes the list with its signals blocked. Text reads the field alone, so
// a typed name need not be in the list.
FrameNameDialog::FrameNameDialog(const std::vector<std::string>& names, QWidget* parent) : QDialog(parent)
{
    Prepare(this, "Type or select name of frame to load:");
    auto* layout = new QVBoxLayout(this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("frameName");
    edit_->setMaxLength(kNameLimit);
    list_ = new QListWidget(this);
    list_->setObjectName("frameNames");
    for (const std::string& name : names)
        list_->addItem(QString::fromStdString(name));
    layout->addWidget(edit_);
    layout->addWidget(list_);
    AddOkCancel(this, layout);

    // Picking a name puts it into the field; typing selects the first name
    // it begins.
    connect(list_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && edit_->text() != text.left(kNameLimit))
            edit_->setText(text.left(kNameLimit));
    });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Without the block the selected name would replace what the user is typing. With "Run"
        // and "Walk" listed, typing "wa" selects "Walk" and the field still reads "wa".
        QSignalBlocker block(list_);
        for (int row = 0; row < list_->count(); ++row)
            if (!text.isEmpty() && list_->item(row)->text().startsWith(text, Qt::CaseInsensitive)) {
                list_->setCurrentRow(row);
                return;
            }
        list_->setCurrentRow(-1);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Done after the connections so that the first name lands in the field; selectAll then lets
    // the first key typed replace it.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    edit_->selectAll();
    edit_->setFocus();
}

std::string FrameNameDialog::Text() const
{
    return edit_->text().toStdString();
}

// A maxLength of 0 or less leaves the field's own default limit in place.
NameDialog::NameDialog(const QString& caption, int maxLength, QWidget* parent) : QDialog(parent)
{
    Prepare(this, caption);
    auto* layout = new QVBoxLayout(this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("name");
    if (maxLength > 0)
        edit_->setMaxLength(maxLength);
    layout->addWidget(edit_);
    AddOkCancel(this, layout);
    edit_->setFocus();
}

std::string NameDialog::Text() const
{
    return edit_->text().toStdString();
}

// Rows are sorted, so a row number is no index into names; Chosen gives back the text instead.
GroupChoiceDialog::GroupChoiceDialog(const std::vector<std::string>& names, QWidget* parent) : QDialog(parent)
{
    Prepare(this, "Select a group:");
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("groups");
    std::vector<QString> sorted;
    for (const std::string& name : names)
        sorted.push_back(QString::fromStdString(name));
    // Names that differ only in case keep their given order: "legs", "Arms", "arms" becomes
    // "Arms", "arms", "legs".
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& name : sorted)
        list_->addItem(name);
    layout->addWidget(list_);
    AddOkCancel(this, layout);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    list_->setFocus();
}

// Gives nullopt when there were no groups to show or no row is current.
std::optional<std::string> GroupChoiceDialog::Chosen() const
{
    if (!list_->currentItem())
        return std::nullopt;
    return list_->currentItem()->text().toStdString();
}

// Radio buttons exclude each other within one parent, so the two group boxes keep target and
// device independent.
ControlDeviceDialog::ControlDeviceDialog(const ControlDeviceChoice& initial, QWidget* parent) : QDialog(parent)
{
    Prepare(this, "Control Device");
    setMinimumWidth(0);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    auto* control = new QGroupBox("Control", this);
    auto* controlLayout = new QVBoxLayout(control);
    const char* targets[2] = {"Object", "Camera"};
    for (int i = 0; i < 2; ++i) {
        target_[i] = new QRadioButton(targets[i], control);
        controlLayout->addWidget(target_[i]);
    }
    controlLayout->addStretch();
    auto* device = new QGroupBox("Device", this);
    auto* deviceLayout = new QVBoxLayout(device);
    const char* devices[3] = {"Keyboard", "Mouse", "Joystick"};
    for (int i = 0; i < 3; ++i) {
        device_[i] = new QRadioButton(devices[i], device);
        deviceLayout->addWidget(device_[i]);
    }
    deviceLayout->addStretch();
    groups->addWidget(control);
    groups->addWidget(device);
    layout->addLayout(groups);
    AddOkCancel(this, layout);
    // Values outside the ranges show the first button.
    target_[initial.target == 1 ? 1 : 0]->setChecked(true);
    // A device of 5 would index past the three buttons, so it falls back to Keyboard.
    device_[initial.device >= 0 && initial.device <= 2 ? initial.device : 0]->setChecked(true);
}

// Button positions are the stored values: target 1 is Camera, device 2 is Joystick.
ControlDeviceChoice ControlDeviceDialog::Choice() const
{
    ControlDeviceChoice choice;
    choice.target = target_[1]->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (device_[i]->isChecked())
            choice.device = i;
    return choice;
}

MeshNodesDialog::MeshNodesDialog(const MeshNodeSwitches& initial, QWidget* parent)
    : QDialog(parent), initial_(initial)
{
    Prepare(this, "Select Active Mesh Nodes");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Box 0 is Torso (nodes 0 and 1); box k is node k + 1 after that.
    constexpr int kRows = (kBoxCount + 1) / 2;
    // Fills the grid column by column, with kRows rounded up so that an odd count fits in two
    // columns: 15 boxes would give 8 rows, and box 9 would land in row 1, column 1.
    for (int box = 0; box < kBoxCount; ++box) {
        int node = box == 0 ? 0 : box + 1;
        boxes_[box] = new QCheckBox(MeshNodeLabels[node], this);
        // Torso shows as on if either of its two nodes is on.
        bool on = box == 0 ? (initial[0] != 0 || initial[1] != 0) : initial[node] != 0;
        boxes_[box]->setChecked(on);
        grid->addWidget(boxes_[box], box % kRows, box / kRows);
    }
    layout->addLayout(grid);
    AddOkCancel(this, layout);
}

// Begins from initial_ so that an entry without a box would pass through unchanged. Entries with a
// box become plain 0 or 1, and the two torso nodes come out equal: a start of 0 and 1, left
// ticked, comes back as 1 and 1.
MeshNodeSwitches MeshNodesDialog::Switches() const
{
    MeshNodeSwitches switches = initial_;
    for (int box = 0; box < kBoxCount; ++box) {
        int on = boxes_[box]->isChecked() ? 1 : 0;
        if (box == 0)
            switches[0] = switches[1] = on;
        else
            switches[box + 1] = on;
    }
    return switches;
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    Prepare(this, "About Vardelin");
    setMinimumWidth(0);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName("icon");
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    auto* version = new QLabel("Vardelin Alpha Version 0.9", this);
    version->setObjectName("version");
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(version, 1);
    layout->addLayout(row);
    AddOkCancel(this, layout, false);
}

// Only reads the device; the edited values leave through DeadZone and Speed.
JoystickSetupDialog::JoystickSetupDialog(const JoystickDevice& device, QWidget* parent) : QDialog(parent)
{
    Prepare(this, "Joystick Setup");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QString name = QString::fromStdString(device.DeviceName());
    form->addRow("Device:", new QLabel(QString::fromStdString(device.Path()) +
                                           (name.isEmpty() ? QString() : " (" + name + ")")));
    form->addRow("Controls:", new QLabel(QString("%1 axes, %2 buttons").arg(device.AxisCount()).arg(device.ButtonCount())));
    deadZone_ = new QDoubleSpinBox(this);
    deadZone_->setRange(0, 90);
    deadZone_->setSuffix(" %");
    // The device holds a fraction and the box shows percent: 0.15 appears as 15. The box clamps to
    // its range, so 0.95 would show as 90.
    deadZone_->setValue(device.deadZone * 100.0);
    speed_ = new QDoubleSpinBox(this);
    // The range must precede setValue, since the spin box's default maximum of 99.99 would cut a
    // speed of 150.
    speed_->setRange(1, 200);
    speed_->setSuffix(" units/s");
    speed_->setValue(device.speed);
    form->addRow("Dead zone:", deadZone_);
    form->addRow("Speed:", speed_);
    layout->addLayout(form);
    layout->addWidget(new QLabel("First button: turn instead of move.\nSecond button: forward and back move in depth."));
    AddOkCancel(this, layout);
}

// Turns percent back into the fraction the device uses, between 0 and 0.9.
double JoystickSetupDialog::DeadZone() const
{
    return deadZone_->value() / 100.0;
}

double JoystickSetupDialog::Speed() const
{
    return speed_->value();
}
