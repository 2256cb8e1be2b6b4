// A large HTML body cut in two, so that a view can draw its first part at
// once and append the rest afterwards. The cut falls between two children of
// the body, or between two children of block containers opened in it (div,
// center, blockquote, section, article), never inside a paragraph, a table,
// a list, a form or any other element whose content the browser rearranges.
//
// `first` is the page up to the cut (the browser closes what it leaves
// open). `rest` holds what follows, by the element it goes into: rest[0] is
// appended to the body, rest[i] (i > 0) to the last element child of the
// element of rest[i - 1] as the first part leaves it, i.e. the containers
// open at the cut, outermost first. Appending every part of `rest` to its
// element gives the body the whole page gives.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform::html {

struct BodyCut {
    QString first;
    QStringList rest;
    // Whether the page was cut at all.
    bool cut() const { return !rest.isEmpty(); }
};

// Cuts `page` at the first place allowed at or after `firstChars`
// characters of the markup from the body's start tag. A page without a body
// start tag, or with no place to cut after that point, is not cut (`first`
// is the whole page).
BodyCut cutBody(QStringView page, qsizetype firstChars);

} // namespace platform::html
