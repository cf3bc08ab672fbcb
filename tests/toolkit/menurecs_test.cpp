#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/menurecs.h"
#include "toolkit/state.h"
#include "toolkit/windows.h"

namespace {

void on_a() {}
void on_b() {}

// Builds menu trees straight from records, as the menu definition calls
// would, and owns them.
class MenuTree : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<MenuRec>> menus;
    std::vector<std::unique_ptr<MenuItemRec>> items;

    void SetUp() override {
        pc_reset();
        tk_reset();
    }

    MenuRec* menu(MenuRec* parent = nullptr) {
        menus.push_back(std::make_unique<MenuRec>());
        MenuRec* m = menus.back().get();
        m->parent = parent;
        m->next_tag = -1;
        return m;
    }

    // Adds an item as the newest of m.
    MenuItemRec* item(MenuRec* m, int16_t tag, uint16_t accel = 0, Handler on_select = nullptr,
                      uint8_t flags = 0) {
        items.push_back(std::make_unique<MenuItemRec>());
        MenuItemRec* it = items.back().get();
        it->tag = tag;
        it->accel_key = accel;
        it->on_select = on_select;
        it->item_flags = flags;
        it->older = m->items;
        if (m->items) m->items->newer = it;
        m->items = it;
        return it;
    }

    MenuRec* submenu(MenuItemRec* owner, MenuRec* parent) {
        MenuRec* m = menu(parent);
        owner->submenu = m;
        return m;
    }
};

TEST_F(MenuTree, FindNeedsACurrentMenu) {
    EXPECT_EQ(menu_find_item(1), nullptr);
    EXPECT_EQ(tk.tk_error, TKERR_NO_MENU);
    EXPECT_EQ(menu_set_next_item(1), TKERR_NO_MENU);
    EXPECT_STREQ(tk_error_message(), "No menu defined");
}

TEST_F(MenuTree, FindWalksDepthFirstNewestFirst) {
    MenuRec* root = menu();
    MenuItemRec* a = item(root, 1);
    MenuRec* sub = submenu(a, root);
    MenuItemRec* in_sub = item(sub, 7);
    MenuItemRec* deeper_owner = item(sub, 8);
    MenuRec* deeper = submenu(deeper_owner, sub);
    MenuItemRec* deep = item(deeper, 9);
    MenuItemRec* b = item(root, 2);
    MenuItemRec* c = item(root, 3);
    tk.menu_root = root;
    tk.menu_current = root;

    EXPECT_EQ(menu_find_item(3), c);
    EXPECT_EQ(menu_find_item(2), b);
    EXPECT_EQ(menu_find_item(1), a);
    EXPECT_EQ(menu_find_item(7), in_sub);
    EXPECT_EQ(menu_find_item(9), deep);
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_EQ(menu_find_item(42), nullptr);
    EXPECT_EQ(tk.tk_error, TKERR_NOT_FOUND);
    EXPECT_STREQ(tk_error_message(), "Record not found");

    // A tag in a submenu is found there unless a newer item of the menu
    // itself has it; an older one does not matter.
    MenuItemRec* older_twin = items.front().get();  // tag 1, oldest of root
    in_sub->tag = 1;
    EXPECT_EQ(menu_find_item(1), older_twin);  // owner a itself matches first
    in_sub->tag = 5;
    MenuItemRec* newest = item(root, 5);
    EXPECT_EQ(menu_find_item(5), newest);
    newest->tag = 6;
    EXPECT_EQ(menu_find_item(5), in_sub);
}

TEST_F(MenuTree, SubmenuComesBeforeOlderItems) {
    // root, newest first: owner (tag 2, submenu with tag 5 and Alt-S), then
    // an older item also with tag 5 and Alt-S. The walk goes down into the
    // submenu before it moves on to the older item.
        MenuRec* root = menu();
    MenuItemRec* older = item(root, 5, KEY_ALT_S, on_a);
    MenuItemRec* owner = item(root, 2);
    MenuRec* sub = submenu(owner, root);
    MenuItemRec* in_sub = item(sub, 5, KEY_ALT_S, on_b);
    tk.menu_root = root;
    tk.menu_current = root;

    EXPECT_EQ(menu_find_item(5), in_sub);
    EXPECT_EQ(menu_item_by_accel(root, KEY_ALT_S), in_sub);
    EXPECT_EQ(menu_set_next_item(5), TKERR_OK);
    EXPECT_EQ(root->next_tag, 5);

    // Once the submenu's item no longer matches, the older one is found.
    in_sub->tag = 6;
    in_sub->item_flags = ITEM_DISABLED;
    EXPECT_EQ(menu_find_item(5), older);
    EXPECT_EQ(menu_item_by_accel(root, KEY_ALT_S), older);
}

TEST_F(MenuTree, FindSearchesTheWholeTreeOfTheRoot) {
    MenuRec* root = menu();
    MenuItemRec* owner = item(root, 1);
    MenuRec* sub = submenu(owner, root);
    item(sub, 10);
    MenuItemRec* top_item = item(root, 2);
    tk.menu_root = root;
    tk.menu_current = sub;  // running the submenu
    EXPECT_EQ(menu_find_item(2), top_item);

    // An older top-level menu is not part of the tree of menu_root.
    MenuRec* newer_root = menu();
    item(newer_root, 30);
    newer_root->older = root;
    root->newer = newer_root;
    tk.menu_root = newer_root;
    EXPECT_EQ(menu_find_item(2), nullptr);
    EXPECT_EQ(tk.tk_error, TKERR_NOT_FOUND);
}

TEST_F(MenuTree, AcceleratorSkipsDisabledAndHandlerlessItems) {
        MenuRec* root = menu();
    MenuItemRec* good = item(root, 1, KEY_ALT_S, on_a);
    MenuRec* sub = submenu(good, root);
    MenuItemRec* in_sub = item(sub, 2, KEY_ALT_D, on_b);
    item(root, 3, KEY_ALT_S, nullptr);                    // no handler
    item(root, 4, KEY_ALT_S, on_b, ITEM_DISABLED);        // disabled
    item(root, 5, KEY_ALT_A, on_b);
    tk.menu_root = root;

    tk.tk_error = TKERR_BAD_BOX;
    EXPECT_EQ(menu_item_by_accel(root, KEY_ALT_S), good);
    EXPECT_EQ(menu_item_by_accel(root, KEY_ALT_D), in_sub);
    EXPECT_EQ(menu_item_by_accel(root, KEY_ALT_B), nullptr);
    EXPECT_EQ(menu_item_by_accel(nullptr, KEY_ALT_S), nullptr);
    EXPECT_EQ(tk.tk_error, TKERR_BAD_BOX);  // no error code is set

    good->item_flags = ITEM_DISABLED;
    EXPECT_EQ(menu_item_by_accel(root, KEY_ALT_S), nullptr);
}

TEST_F(MenuTree, SetNextItemNamesTheBarOfTheRunningMenu) {
    MenuRec* root = menu();
    MenuItemRec* owner = item(root, 1);
    MenuRec* sub = submenu(owner, root);
    item(sub, 11);
    item(sub, 12);
    item(root, 2);
    tk.menu_root = root;
    tk.menu_current = sub;

    EXPECT_EQ(menu_set_next_item(12), TKERR_OK);
    EXPECT_EQ(sub->next_tag, 12);
    EXPECT_EQ(root->next_tag, -1);
    EXPECT_EQ(tk.tk_error, TKERR_OK);

    EXPECT_EQ(menu_set_next_item(99), TKERR_NOT_FOUND);
    EXPECT_EQ(tk.tk_error, TKERR_NOT_FOUND);
    EXPECT_EQ(sub->next_tag, 12);  // unchanged

    tk.menu_current = root;
    EXPECT_EQ(menu_set_next_item(2), TKERR_OK);
    EXPECT_EQ(root->next_tag, 2);
}

}  // namespace
