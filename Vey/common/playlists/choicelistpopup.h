#pragma once
// The popup of the playlist entry drop-down editors: a ZvDropdownList, restyled at once, whose
// cancelled() the editor relays.
namespace tessarine {

class ZvDropdownMenu;

void installChoiceListPopup(ZvDropdownMenu* editor);

} // namespace tessarine
