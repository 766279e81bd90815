// A host of the data layer built on the exported functions of the shared
// library alone: it opens a database, fills it from pasted text, aggregates
// it to quarters and prints both. The tests run it against the library.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "yvdata.h"

static void print(const Database *db)
{
    char text[YV_DATA_TEXT_SIZE], span[YV_DATA_TEXT_SIZE];
    std::printf("%s: %s, %s, %d observations\n", db->sName, DbStrSampleFreq(db, text), DbStrSample(db, span, 0, -1),
                db->cT);
    std::printf("%-10s", "");
    for (int i = 0; i < db->cVar; ++i)
        std::printf("%12s", db->asVarNames[i]);
    std::printf("\n");
    for (int t = 0; t < db->cT; ++t) {
        std::printf("%-10s", DbStrSampleObs(db, text, t));
        for (int i = 0; i < db->cVar; ++i)
            std::printf("%12s", DbGetValueAsText(db, i, t, 12, 6));
        std::printf("\n");
    }
}

int main()
{
    Database *monthly = DbOpen("sales.in7", 0);
    const SampleRecord sample{2023, 11, 2024, 6, 12};
    DbSetSample(monthly, &sample);
    DbStartUndo(monthly);
    char text[] = "units\tprice\n"
                  "10\t2,5\n12\t2,5\n9\t2,75\n"
                  "11\t2,75\n14\t3\nmissing\t3\n"
                  "13\t3,25\n15\t3,25\n";
    if (!DbSetValueFromText(monthly, text, 1, 0, 0, 0, 0, 0))
        return 1;
    DbSetValue(monthly, 16, 0, 7);
    print(monthly);

    Database *quarterly = DbOpen("quarters", 0);
    if (!FDbAggregateTime(monthly, quarterly, 0, DB_AGG_MEAN))
        return 1;
    print(quarterly);

    char *block = GetMatrixAsText(quarterly->mData, quarterly->cVar, quarterly->cT, quarterly->asVarNames, 1, 0, 0,
                                  quarterly->cT - 1, quarterly->cVar - 1);
    std::printf("%s", block);
    std::free(block);

    std::printf("undo steps %d\n", DbUndoCount(monthly));
    DbUndo(monthly);
    std::printf("after one undo, units at 2024(6) is %s\n", DbGetValueAsText(monthly, 0, 7, 12, 6));
    DbClose(quarterly);
    DbClose(monthly);
    return DbGetFirst() == nullptr ? 0 : 1;
}
