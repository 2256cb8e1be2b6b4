// Revision tracking in word-processor files. A revision copy is opened with
// tracking switched on in the file itself, so that whatever program the
// desktop opens it with records the reviser's changes:
// - .docx (a zip package): word/settings.xml gets <w:trackRevisions/> in its
//   place among the settings;
// - .doc (a compound file): the revision-marking flag of the document
//   properties in the table stream is set.
// The file is replaced whole: a failure leaves it as it was.
#pragma once

#include <QString>

namespace documents::routing {

enum class TrackingResult { Switched, AlreadyOn, NotADocument };

// Throws std::runtime_error for a file that cannot be read or written.
TrackingResult EnableRevisionTracking(const QString &path);

// Whether tracking is on in the file (false for other files).
bool IsRevisionTrackingOn(const QString &path);

// The .docx settings part with tracking switched on ("" when `xml` is not a
// settings part); kept apart for the tests of the element order.
QString SettingsWithTracking(const QString &xml);

} // namespace documents::routing
