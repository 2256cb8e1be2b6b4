/*
 * Makes room up front so filling a long list avoids regrowth.
 */
#include "packedtexts.h"

namespace common {

void PackedTexts::reserve(qsizetype items, qsizetype chars)
{
    m_ends.reserve(size_t(items));
    m_chars.reserve(chars);
}

} // namespace common
