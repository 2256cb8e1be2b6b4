// The entries of the module tavrin_doc (revision marking in .doc files):
// each takes a file's path and answers a number, negative with `error` set
// when the file cannot be read or written. tavrin_doc_enable_tracking: 0
// switched on, 1 already on, 2 not a Word document; tavrin_doc_tracking_on:
// 1 on, 0 off or not a Word document.
#pragma once

#include <QString>

extern "C" {
using TavrinDocCall = int (*)(const QString &path, QString *error);
}
