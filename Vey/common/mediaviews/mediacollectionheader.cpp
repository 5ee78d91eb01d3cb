/*
 * Puts a collection drop-down, two layout buttons and a menu button in a row and turns their
 * clicks and index changes into the header's own signals. Renaming is the one job it carries
 * through itself: editCollectionName() makes the drop-down editable, and editingFinished() closes
 * it and sends a command through the session. editedRow_ ties the two together, being 0 or more
 * just while a name is edited. A model has to be set before a rename can start.
 */
#include "common/mediaviews/mediacollectionheader.h"

#include "common/commands/collectioncommands.h"
#include "common/media/medialibraryprovider.h"
#include "common/models/collectionselectormodel.h"
#include "common/session/session.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/zvbutton.h"
#include "common/widgets/zvdropdownmenu.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace tessarine {

namespace {

constexpr int kHeaderDropdownMinimumWidth = 200;
constexpr int kHeaderSpacing = 6;
// The drop-down shows the selector's "number: name" column.
constexpr int kHeaderLabelColumn = 2;
// These ids leave the class through tabChanged(), so receivers depend on the values: 0 for the
// grid, 1 for the list.
constexpr int kHeaderGridButtonId = 0;
constexpr int kHeaderListButtonId = 1;

QMap<FontSize, QSize> headerSizesOf(QSize small, QSize medium, QSize large, QSize huge) {
    return {{Small, small}, {Medium, medium}, {Large, large}, {Huge, huge}};
}

ZvButton* headerLayoutButton(const QString& icon, const QString& disabledIcon, const QString& name,
                             QWidget* parent) {
    auto* button = new ZvButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setToggleIcons(icon, icon, false);
    button->setDisabledIcon(disabledIcon, disabledIcon);
    button->setFocusColor(Qt::white);
    button->setFixedSizes(
        headerSizesOf(QSize(22, 18), QSize(32, 24), QSize(48, 36), QSize(64, 48)));
    button->setIconSizes(headerSizesOf(QSize(9, 9), QSize(12, 12), QSize(18, 18), QSize(24, 24)));
    return button;
}

} // namespace

// All the widgets are made whatever the config says; it decides only what is laid out and what is
// hidden. The accessors and sizeHint() therefore need no null checks.
MediaCollectionHeader::MediaCollectionHeader(QWidget* parent, MediaCollectionHeaderConfig config)
    : ZvFrame(parent), dropdown_(new ZvDropdownMenu(this)), layoutButtons_(new QButtonGroup(this)),
      gridButton_(headerLayoutButton(
          QStringLiteral(":/icons/grid.svg"), QStringLiteral(":/icons/grid_disabled.svg"),
          QStringLiteral("mediaPanelWidget-collections-grid-button"), this)),
      listButton_(headerLayoutButton(
          QStringLiteral(":/icons/list.svg"), QStringLiteral(":/icons/list_disabled.svg"),
          QStringLiteral("mediaPanelWidget-collections-list-button"), this)),
      contextMenuButton_(new ContextMenuButton(this)) {
    layoutButtons_->setObjectName(QStringLiteral("layoutButtons"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHeaderSpacing);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    dropdown_->setObjectNames(QStringLiteral("mediaPanelWidget-collection-dropdown"));
    // While the box is editable for a rename, Enter would by default insert the typed text as a
    // new item.
    dropdown_->setInsertPolicy(QComboBox::NoInsert);
    dropdown_->setSizes(
        headerSizesOf(QSize(225, 18), QSize(300, 24), QSize(450, 36), QSize(600, 48)));
    dropdown_->setMinimumWidth(kHeaderDropdownMinimumWidth);

    // Without layout buttons the hidden list button is the checked one, in step with the list
    // being the sole page.
    gridButton_->setChecked(config.showLayoutButtons);
    listButton_->setChecked(!config.showLayoutButtons);
    contextMenuButton_->setObjectName(QStringLiteral("mediaPanelWidget-collection-contextbutton"));

    layout->addWidget(dropdown_);
    layout->addStretch();
    if (config.showLayoutButtons) {
        // The group is exclusive by default, so checking one button releases the other.
        layoutButtons_->addButton(gridButton_, kHeaderGridButtonId);
        layoutButtons_->addButton(listButton_, kHeaderListButtonId);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        buttons->addWidget(gridButton_);
        buttons->addWidget(listButton_);
        layout->addLayout(buttons);
    } else {
        gridButton_->hide();
        listButton_->hide();
    }
    if (config.showContextMenuButton)
        layout->addWidget(contextMenuButton_);
    else
        contextMenuButton_->hide();

    // buttonClicked follows clicks, not setChecked(), so checking a button from code emits no
    // tabChanged().
    connect(layoutButtons_, &QButtonGroup::buttonClicked, this,
            &MediaCollectionHeader::handleTabChange);
    connect(contextMenuButton_, &QPushButton::clicked, this, &MediaCollectionHeader::contextMenu);
    // Unlike the clicks, this also fires when code changes the index, so setCollectionIndex() and
    // resetSelection() are reported too.
    connect(dropdown_, &QComboBox::currentIndexChanged, this,
            &MediaCollectionHeader::dropdownIndexChanged);
}

void MediaCollectionHeader::setModel(QAbstractItemModel* model) {
    // Kept as a plain pointer without ownership; the model must live as long as it is set here.
    model_ = model;
    dropdown_->setModel(model);
    dropdown_->setModelColumn(kHeaderLabelColumn);
}

// This is a row of the model, not a collection number; -1 means nothing is selected.
int MediaCollectionHeader::currentCollectionIndex() const { return dropdown_->currentIndex(); }

void MediaCollectionHeader::setCollectionIndex(int row) { dropdown_->setCurrentIndex(row); }

QSize MediaCollectionHeader::sizeHint() const {
    const QSize button = contextMenuButton_->sizeHint();
    // Built on the drop-down's minimum width, not its hint: a minimum of 200 and a button 24 wide
    // give 224.
    return {dropdown_->minimumWidth() + button.width(),
            std::max(dropdown_->sizeHint().height(), button.height())};
}

// Selects the first row only when none is selected; an existing choice stays, and an empty model
// leaves the index at -1.
void MediaCollectionHeader::resetSelection() {
    if (dropdown_->currentIndex() < 0 && dropdown_->count() > 0)
        dropdown_->setCurrentIndex(0);
}

void MediaCollectionHeader::editCollectionName() {
    // A second call during a rename would connect the editor twice and take half-typed text for
    // the old name.
    if (!model_ || dropdown_->currentIndex() < 0 || editedRow_ >= 0)
        return;
    // The shown text is "number: name": only the name is edited. Read before the drop-down
    // turns editable, when its items answer with their (empty) edit texts.
    const QString shown = dropdown_->currentText();
    // In "3: Main Loops" the first blank is at 2, so the name is everything from 3 on, "Main
    // Loops", later blanks included. A text without a blank is taken whole.
    const qsizetype blank = shown.indexOf(QLatin1Char(' '));
    nameBeforeEditing_ = blank < 0 ? shown : shown.mid(blank + 1);
    editedRow_ = dropdown_->currentIndex();
    dropdown_->setEditable(true);
    dropdown_->setFocus();
    QLineEdit* editor = dropdown_->lineEdit();
    editor->setText(nameBeforeEditing_);
    editor->selectAll();
    // Connected anew for each rename, because setEditable(true) creates the line edit and
    // setEditable(false) deletes it.
    connect(editor, &QLineEdit::editingFinished, this, &MediaCollectionHeader::editingFinished);
}

void MediaCollectionHeader::editingFinished() {
    // Enter and the focus leaving both finish; the first one ends the editing.
    if (editedRow_ < 0)
        return;
    QLineEdit* editor = dropdown_->lineEdit();
    // Read now, since the line edit is gone once the box stops being editable.
    const QString name = editor ? editor->text() : nameBeforeEditing_;
    if (editor)
        disconnect(editor, &QLineEdit::editingFinished, this,
                   &MediaCollectionHeader::editingFinished);
    const int row = editedRow_;
    // Cleared before the box is touched again, so that a further finish set off by closing the
    // editor returns at the guard above.
    editedRow_ = -1;
    // Another row may have been picked while the box was editable; the rename belongs to the row
    // where it began.
    dropdown_->setCurrentIndex(row);
    dropdown_->setEditable(false);
    if (!model_ || name == nameBeforeEditing_)
        return;
    Session* session = Session::instance();
    MediaLibraryProvider* provider = session ? session->mediaLibraryProvider() : nullptr;
    MediaLibrary* library = provider ? provider->mediaLibrary() : nullptr;
    if (!library)
        return;
    // Rows and collection numbers can differ: with collections 1 and 5, row 1 is collection 5. A
    // row that no longer exists gives 0.
    const int collection =
        model_->index(row, 0).data(CollectionSelectorModel::CollectionNumberRole).toInt();
    auto command = std::make_unique<RenameCollectionCommand>();
    // The session receives the raw pointer; if init() returns false, the unique_ptr deletes the
    // command and nothing is executed. The drop-down's text is not set here but comes from the
    // model.
    if (command->init(*library, collection, name))
        session->executeCommand(command.release());
}

// An index of -1 is passed on as well, as when the model becomes empty.
void MediaCollectionHeader::dropdownIndexChanged(int index) {
    Q_EMIT collectionIndexChanged(index);
}

void MediaCollectionHeader::handleTabChange(QAbstractButton* button) {
    // A button outside the group would give -1.
    Q_EMIT tabChanged(layoutButtons_->id(button));
}

} // namespace tessarine

#include "moc_mediacollectionheader.cpp"
