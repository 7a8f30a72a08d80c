/*
 * Builds Qt's widget file dialog for saving a picture, with one name filter per picture type and a
 * quality row added under its grid. The type index runs 1..5 and picks `kFilters[index - 1]`.
 * Choosing a filter calls `typeChanged`, which moves the typed name's extension to that type.
 * Pressing OK first runs `settleTypedName`, so a typed extension can change the type before Qt
 * accepts the name. `run` goes through `runner_`, which by default is `runDialog`: it reapplies
 * the stored type, starts in the last save folder and returns the first chosen file, or an empty
 * string.
 */
#include "shell/files/SaveDialog.h"

#include "output/SaveComposition.h"
#include "settings/DialogFolders.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace pj {

namespace {

// The order matches the type index: index 1 is `kFilters[0]`, and a filter's position plus one
// gives back its index.
const QStringList kFilters = {
    QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.png"),
    QStringLiteral("*.tif"), QStringLiteral("*.gif"),
};

// The longest name the file-name box is read with.
constexpr int kMaxTypedName = 260;

// Qt's file dialog with a last word before it accepts, so that the name it
// checks for an existing file is the name that gets written.
class PictureFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // May stay empty, and then OK behaves as in a plain `QFileDialog`.
    std::function<void()> beforeAccept;

    void accept() override
    {
        // Runs before the base `accept`, so Qt's checks and `selectedFiles` see the settled name.
        if (beforeAccept)
            beforeAccept();
        QFileDialog::accept();
    }
};

}  // namespace

SaveDialog::SaveDialog(QWidget* parent) : QObject(parent)
{
    // Qt's own widget dialog, so that the quality panel can sit inside it.
    auto* dialog = new PictureFileDialog(parent);
    // Captures `this`, so every OK press settles the name through this `SaveDialog`.
    dialog->beforeAccept = [this] { settleTypedName(); };
    dialog_ = dialog;
    dialog_->setObjectName(QStringLiteral("SavePictureDialog1"));
    dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setNameFilters(kFilters);
    dialog_->setDefaultSuffix(QStringLiteral("jpg"));
    dialog_->setSizeGripEnabled(true);

    qualityPanel_ = new QWidget(dialog_);
    qualityPanel_->setObjectName(QStringLiteral("QualityPanel"));
    qualityPanel_->setFixedHeight(30);
    qualityLabel_ = new QLabel(QStringLiteral("Quality:"), qualityPanel_);
    qualityLabel_->setObjectName(QStringLiteral("QualityLabel"));
    qualityLabel2_ = new QLabel(QStringLiteral("90"), qualityPanel_);
    qualityLabel2_->setObjectName(QStringLiteral("QualityLabel2"));
    qualityBar_ = new QSlider(Qt::Horizontal, qualityPanel_);
    qualityBar_->setObjectName(QStringLiteral("QualityBar"));
    // The slider's range is 1..100. Its start value of 90 matches the "90" the number label is
    // created with.
    qualityBar_->setRange(1, 100);
    qualityBar_->setValue(90);
    qualityBar_->setTickInterval(5);
    qualityBar_->setTickPosition(QSlider::TicksBelow);
    qualityBar_->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : {static_cast<QWidget*>(qualityLabel_), static_cast<QWidget*>(qualityLabel2_),
                       static_cast<QWidget*>(qualityBar_)})
        w->setFixedHeight(30);
    auto* row = new QHBoxLayout(qualityPanel_);
    row->setContentsMargins(0, 0, 10, 0);
    row->addWidget(qualityLabel_);
    row->addSpacing(5);
    row->addWidget(qualityBar_, 1);
    row->addWidget(qualityLabel2_);
    // The panel goes into a new row under the dialog's rows and spans every column. If the layout
    // is not a `QGridLayout`, the panel is never added.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog_->layout()))
        grid->addWidget(qualityPanel_, grid->rowCount(), 0, 1, grid->columnCount());

    // Keeps the number label equal to the slider's position as it moves.
    connect(qualityBar_, &QSlider::valueChanged, this,
            [this](int value) { qualityLabel2_->setText(QString::number(value)); });
    connect(dialog_, &QFileDialog::filterSelected, this,
            [this](const QString& filter) { typeChanged(int(kFilters.indexOf(filter)) + 1); });
    // This is the default runner, and `setRunner` replaces it.
    runner_ = [](SaveDialog& d) { return d.runDialog(); };
}

SaveDialog::~SaveDialog() = default;

void SaveDialog::setTypeIndex(int index)
{
    // An index outside 1..5 is ignored, and the previous type stays.
    if (index < 1 || index > kSaveTypeCount)
        return;
    typeIndex_ = index;
    dialog_->selectNameFilter(kFilters[index - 1]);
    dialog_->setDefaultSuffix(SaveTypeExtension(index));
    // Only the slider is hidden or shown; the two labels stay visible.
    qualityBar_->setVisible(index == 1);
}

int SaveDialog::quality() const
{
    return qualityBar_->value();
}

void SaveDialog::setQuality(int value)
{
    qualityBar_->setValue(value);
}

QString SaveDialog::typedName() const
{
    // Looks up the file-name box by Qt's object name. Without it the name is empty and
    // `setTypedName` does nothing. The text is cut to 260 characters.
    if (auto* edit = dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return edit->text().left(kMaxTypedName);
    return QString();
}

void SaveDialog::setTypedName(const QString& name)
{
    if (auto* edit = dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
}

void SaveDialog::typeChanged(int index)
{
    if (index < 1 || index > kSaveTypeCount)
        return;
    typeIndex_ = index;
    // A name typed without an extension gets the chosen type's.
    dialog_->setDefaultSuffix(SaveTypeExtension(index));
    qualityBar_->setVisible(index == 1);
    const QString typed = typedName();
    const QString swapped = SwapSaveExtension(typed, index);
    // The text is written back only when the extension swap changed it.
    if (swapped != typed)
        setTypedName(swapped);
}

void SaveDialog::settleTypedName()
{
    const QString typed = typedName();
    // A blank or whitespace-only name is left for Qt's own `accept` to handle.
    if (typed.trimmed().isEmpty())
        return;
    const SaveTarget target = ResolveSaveTarget(typed, typeIndex_);
    // The type and filter change only when the resolved type differs from the current one.
    if (target.typeIndex != typeIndex_)
        setTypeIndex(target.typeIndex);
    // Choosing the filter may have swapped the extension just typed.
    setTypedName(target.fileName);
}

QString SaveDialog::run()
{
    return runner_(*this);
}

QString SaveDialog::runDialog()
{
    // `typeIndex_` outlives each run, so the filter, default suffix and slider are brought back in
    // line with it before the dialog shows.
    setTypeIndex(typeIndex_);
    if (settings_) {
        // Without settings, or with no saved folder, the dialog keeps the folder it already had.
        const QString folder = LastDialogFolder(*settings_, keys::kSavePictureFolder);
        if (!folder.isEmpty())
            dialog_->setDirectory(folder);
    }
    // Cancelling gives an empty string.
    if (dialog_->exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog_->selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace pj
