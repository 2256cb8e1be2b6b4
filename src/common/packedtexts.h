// Texts of a long list held side by side in one buffer: thousands of items
// cost one allocation, not one each, and an item becomes a QString only when
// it is asked for (a list view asks for the rows it shows).
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace common {

class PackedTexts {
public:
    void reserve(qsizetype items, qsizetype chars);
    // Drops every item and keeps the room they took, for the next list.
    void clear()
    {
        m_chars.resize(0);
        m_ends.clear();
    }
    // Starts the next item, empty; the parts added after it make its text.
    void startItem() { m_ends.push_back(m_chars.size()); }
    void add(QStringView part)
    {
        m_chars.append(part);
        m_ends.back() = m_chars.size();
    }
    void add(QChar c)
    {
        m_chars.append(c);
        m_ends.back() = m_chars.size();
    }
    // Adds to the item what `write` appends to the QString it is handed
    // (and nothing else: the texts before it stay as they are).
    template <class Write> void addWith(Write &&write)
    {
        write(m_chars);
        m_ends.back() = m_chars.size();
    }
    int size() const { return int(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // Item i's text (0 ≤ i < size()).
    QStringView view(int i) const
    {
        const qsizetype begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
        return QStringView(m_chars.constData() + begin, m_ends[size_t(i)] - begin);
    }
    QString at(int i) const { return view(i).toString(); }

private:
    QString m_chars;
    std::vector<qsizetype> m_ends; // where each item's text ends in m_chars
};

} // namespace common
