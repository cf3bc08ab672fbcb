// The searches over menu trees of toolkit/menurecs.h.
#include "toolkit/menurecs.h"

#include "toolkit/windows.h"

namespace {

// Depth-first walk of the tree of menu: its items newest first, each item's
// submenu searched before the next older item.
template <typename Match>
MenuItemRec* walk(MenuRec* menu, const Match& match) {
    if (!menu) return nullptr;
    for (MenuItemRec* item = menu->items; item; item = item->older) {
        if (match(item)) return item;
        if (item->submenu)
            if (MenuItemRec* found = walk(item->submenu, match)) return found;
    }
    return nullptr;
}

}  // namespace

MenuItemRec* menu_find_item(int16_t tag) {
    if (!tk.menu_current) return tk_set_error<MenuItemRec>(TKERR_NO_MENU, nullptr);
    MenuItemRec* found = walk(tk.menu_root, [tag](const MenuItemRec* item) {
        return item->tag == tag;
    });
    return tk_set_error(found ? TKERR_OK : TKERR_NOT_FOUND, found);
}

MenuItemRec* menu_item_by_accel(MenuRec* menu, uint16_t key) {
    return walk(menu, [key](const MenuItemRec* item) {
        return item->accel_key == key && !(item->item_flags & ITEM_DISABLED) &&
               item->on_select != nullptr;
    });
}

int16_t menu_set_next_item(int16_t tag) {
    if (!menu_find_item(tag)) return tk.tk_error;
    tk.menu_current->next_tag = tag;
    return tk_set_error(TKERR_OK);
}
