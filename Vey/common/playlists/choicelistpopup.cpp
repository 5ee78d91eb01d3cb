#include "common/playlists/choicelistpopup.h"

#include "common/widgets/zvdropdownlist.h"
#include "common/widgets/zvdropdownmenu.h"

#include <QtWidgets/QStyle>

namespace tessarine {

void installChoiceListPopup(ZvDropdownMenu* editor) {
    auto* list = new ZvDropdownList(editor);
    editor->setView(list);
    // The style sheet only reaches the new view once the editor is polished again.
    editor->style()->unpolish(editor);
    editor->style()->polish(editor);
    editor->update();
    QObject::connect(list, &ZvDropdownList::cancelled, editor, &ZvDropdownMenu::cancelled);
}

} // namespace tessarine
