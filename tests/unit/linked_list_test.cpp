// The singly linked list with its shared sentinel, and its stable sort.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "yvstore.h"

namespace {

// Checks the list primitives and the sort by building small lists of pointers to local ints. Cells
// come from ListAppend and ListAdd, itemsOf reads them back into a vector for comparison, and
// freeList releases them. Every walk stops at ListEnd(), not at null.
int compareKeys(const ListCell *a, const ListCell *b)
{
    const int x = *static_cast<const int *>(a->item) / 10;
    const int y = *static_cast<const int *>(b->item) / 10;
    return (x > y) - (x < y);
}

std::vector<int> itemsOf(ListCell *list)
{
    std::vector<int> out;
    for (ListCell *p = list; p != ListEnd(); p = p->next)
        out.push_back(*static_cast<int *>(p->item));
    return out;
}

// Frees cells only; the items belong to the tests' local variables. An empty list is just the
// sentinel, which is never freed.
void freeList(ListCell *list)
{
    while (list != ListEnd()) {
        // Read the link first, since the cell is gone after free.
        ListCell *next = list->next;
        std::free(list);
        list = next;
    }
}

TEST(LinkedList, SentinelAddAndAppend)
{
    ListCell *end = ListInit();
    EXPECT_EQ(end, ListEnd());
    EXPECT_EQ(end->next, end);
    EXPECT_EQ(end->item, nullptr);

    int one = 1, two = 2, three = 3;
    ListCell *head = ListAppend(end, &two);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->next, end);
    ListCell *tail = ListAppend(head, &three);
    EXPECT_EQ(tail->next, end);
    head = ListAdd(head, &one);
    EXPECT_EQ(itemsOf(head), (std::vector<int>{1, 2, 3}));
    ListCell *alone = ListAdd(nullptr, &one);
    EXPECT_EQ(alone->next, end);
    freeList(alone);
    freeList(head);
}

TEST(LinkedList, SortIsStable)
{
    // Keys are the tens; the units record the original order.
    struct Case {
        std::vector<int> in;
        std::vector<int> out;
    };
    // In the second case 21, 22 and 23 share key 2, so they must keep that order; 1 has key 0 and
    // leads.
    const Case cases[] = {
        {{30, 10, 20}, {10, 20, 30}},
        {{21, 11, 22, 12, 23, 13, 1}, {1, 11, 12, 13, 21, 22, 23}},
        {{50}, {50}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        std::vector<int> items = c.in;
        ListCell *head = ListEnd();
        ListCell *tail = nullptr;
        for (int &item : items) {
            // ListAppend returns the new cell, so head is set only once.
            tail = ListAppend(tail ? tail : head, &item);
            if (head == ListEnd())
                head = tail;
        }
        head = ListSort(head, compareKeys);
        EXPECT_EQ(itemsOf(head), c.out);
        EXPECT_EQ(ListEnd()->next, ListEnd());
        freeList(head);
    }
}

} // namespace
