// Arbitrary bytes as a language catalogue: no line makes more than one entry,
// and lookups never return an empty translation.
#include "uikit/uPoCatalog.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const TPoCatalog catalog = TPoCatalog::Parse(text);
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n';
    if (catalog.Entries().size() > lines)
        std::abort();
    // Every entry read must answer lookups without touching memory it
    // does not own (the sanitizers watch), and say nothing for empty keys
    // it never read.
    for (const TPoEntry& e : catalog.Entries()) {
        const QString text = catalog.Lookup(e.Id, e.MsgId);
        if (!text.isNull() && text.isEmpty())
            std::abort();
    }
    if (catalog.IsEmpty() && !catalog.Lookup(QString(), QString()).isNull())
        std::abort();
    return 0;
}
