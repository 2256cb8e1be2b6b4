#include "packedtexts.h"

namespace common {

void PackedTexts::reserve(qsizetype items, qsizetype chars)
{
    m_ends.reserve(size_t(items));
    m_chars.reserve(chars);
}

QStringView PackedTexts::view(int i) const
{
    const qsizetype begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
    return QStringView(m_chars).mid(begin, m_ends[size_t(i)] - begin);
}

} // namespace common
