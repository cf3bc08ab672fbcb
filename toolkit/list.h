// The newest-first lists of toolkit records (windows, explosions, hot keys,
// menus, menu items, forms, fields): the head is the newest record, each
// record links to the one before it (older) and the one after it (newer).
// The links are named by member pointers, so every record keeps its own
// field names and layout.
#pragma once

template <typename T, T* T::*Older = &T::older, T* T::*Newer = &T::newer>
void list_push_newest(T*& head, T* rec) {
    rec->*Older = head;
    rec->*Newer = nullptr;
    if (head) head->*Newer = rec;
    head = rec;
}

// Takes rec out of the list whose newest record is head, wherever it is.
template <typename T, T* T::*Older = &T::older, T* T::*Newer = &T::newer>
void list_unlink(T*& head, T* rec) {
    if (rec->*Older) (rec->*Older)->*Newer = rec->*Newer;
    if (rec->*Newer) (rec->*Newer)->*Older = rec->*Older;
    if (head == rec) head = rec->*Older;
}
