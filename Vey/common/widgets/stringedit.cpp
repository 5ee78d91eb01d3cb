/*
 * Puts a signal ahead of ZvEdit's focus handling; directly connected slots finish before it
 * starts.
 */
#include "common/widgets/stringedit.h"

namespace tessarine {

StringEdit::StringEdit(QWidget* parent) : ZvEdit(parent) {}

void StringEdit::focusOutEvent(QFocusEvent* event) {
    emit focusLost();
    ZvEdit::focusOutEvent(event);
}

} // namespace tessarine
