// Search boxes: a text holding a NUL character can match no stored value
// (PostgreSQL keeps no NUL in a text, and the statement would be refused), so
// a search with one finds nothing instead of asking the database.
#pragma once

#include <QString>
#include <optional>

namespace common {

inline bool HasNul(const QString &text) { return text.contains(QChar(0)); }
inline bool HasNul(const std::optional<QString> &text) { return text && HasNul(*text); }

// Whether any of the typed texts holds a NUL.
template <typename... Texts>
bool AnyHasNul(const Texts &...texts)
{
    return (HasNul(texts) || ...);
}

} // namespace common
