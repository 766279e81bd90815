// The small singly linked list: every list ends in one shared sentinel cell
// whose next is itself; the empty list is the sentinel.

#include "yvstore.h"

#include <cstdlib>

namespace {

ListCell theListEnd;
ListCell *s_pListEnd = nullptr;

ListCell *sentinel()
{
    if (s_pListEnd == nullptr) {
        theListEnd.next = &theListEnd;
        theListEnd.item = nullptr;
        s_pListEnd = &theListEnd;
    }
    return s_pListEnd;
}

ListCell *newCell(void *item, ListCell *next)
{
    auto *cell = static_cast<ListCell *>(std::malloc(sizeof(ListCell)));
    if (cell == nullptr)
        return nullptr;
    cell->next = next;
    cell->item = item;
    return cell;
}

// Merges two sorted lists; on a tie the first list's cell goes first, so the
// sort is stable.
ListCell *merge(ListCell *a, ListCell *b, ListCompare cmp)
{
    ListCell *const end = sentinel();
    ListCell head{end, nullptr};
    ListCell *tail = &head;
    while (a != end && b != end) {
        if (cmp(a, b) > 0) {
            tail->next = b;
            b = b->next;
        } else {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    tail->next = a != end ? a : b;
    return head.next;
}

// Sorts the n cells from list (which end in the sentinel).
ListCell *sortCells(ListCell *list, size_t n, ListCompare cmp)
{
    if (n <= 1)
        return list;
    const size_t half = n / 2;
    ListCell *last = list;
    for (size_t k = 1; k < half; ++k)
        last = last->next;
    ListCell *second = last->next;
    last->next = sentinel();
    second = sortCells(second, n - half, cmp);
    ListCell *first = sortCells(list, half, cmp);
    return merge(first, second, cmp);
}

} // namespace

extern "C" {

ListCell *ListInit(void) { return sentinel(); }

ListCell *ListEnd(void) { return sentinel(); }

ListCell *ListAdd(ListCell *list, void *item) { return newCell(item, list ? list : sentinel()); }

ListCell *ListAppend(ListCell *list, void *item)
{
    ListCell *const end = sentinel();
    ListCell *cell = newCell(item, end);
    if (cell == nullptr || list == nullptr || list == end)
        return cell;
    while (list->next != end)
        list = list->next;
    list->next = cell;
    return cell;
}

ListCell *ListSort(ListCell *list, ListCompare cmp)
{
    ListCell *const end = sentinel();
    if (list == nullptr || cmp == nullptr)
        return list;
    size_t n = 0;
    for (ListCell *p = list; p != end; p = p->next)
        ++n;
    return sortCells(list, n, cmp);
}

} // extern "C"
