// Freezing an HTML document body for sending: the header placeholders
// (《标题》, 《拟稿人》 …) are filled with the document's values, and every
// live form field except check boxes becomes static markup, so that every
// reader sees the typed values as text. Used by the drafting send and by the
// routing engine wherever a body is frozen.
//
// The scanner reads both serialisations of a body (the old upper-case one,
// <INPUT value=x style="WIDTH: 80px">, and the web view's lower-case one).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace documents {

// The values the placeholders of an HTML body stand for. Text is plain text;
// FillBodyPlaceholders escapes it for the markup.
struct BodyPlaceholderValues {
    QString title;           // 《标题》
    QString drafter;         // 《拟稿人》
    QString draftDate;       // 《拟稿日期》
    QString sendTime;        // 《发送日期》 ("YYYY-MM-DD HH:MM:SS")
    QString drafterEnglish;  // 《拟稿人Eng》
    QString deptName;        // 《拟稿部门》
    QString postName;        // 《拟稿岗位》
    QString dueDate;         // 《到期日期》
    QString urgency;         // 《紧急程度》
    QString attachmentCount; // 《附件数量》 (e.g. "2件")
    QString approverDept;    // 《审批部门》
    QString approverPost;    // 《审批岗位》
    QString approver;        // 《审批人》
    QString approverEnglish; // 《审批人Eng》
};

// The placeholders, in the order they are filled, with their values.
QList<QPair<QString, QString>> PlaceholderPairs(const BodyPlaceholderValues &values);

// Fills every occurrence of each placeholder (values escaped as markup).
QString FillBodyPlaceholders(QString html, const BodyPlaceholderValues &values);

// The frozen form of one text input: its style attribute (as
// `style="…"`, empty when none) and its value as written in the markup.
struct InputField {
    QString style;
    QString value;
};
InputField ReadInputField(QStringView inputTag);

// The style a frozen text area's paragraph gets: the padding style plus the
// area's font family, font size and text colour (never its background).
QString TextAreaParagraphStyle(QStringView textareaTag);

// The lines of a text area's text, split at CR LF or LF.
QStringList TextAreaLines(QStringView text);

// Turns every form field except check boxes into static markup:
//  - an input becomes <SPAN style="…">value</SPAN>;
//  - a text area becomes <P style="…">line<br />…</P>, blanks as &nbsp;;
//  - a drop-down list becomes <SPAN …attributes…> option</SPAN> with the
//    selected option's text, or the first option's when none is selected.
// A field that is not closed runs to the end of the body.
QString FreezeFormFields(QStringView html);

// A text area read from its markup ("<TEXTAREA …>" and its text, without the
// closing tag): the paragraph style and the lines of its text.
struct TextAreaField {
    QString style;
    QStringList lines;
    QString text;
};
TextAreaField ReadTextAreaField(QStringView fragment);
// The frozen paragraph of a text area: <P style>line<br />…</P>, blanks as &nbsp;.
QString TextAreaParagraph(const QString &style, const QStringList &lines);
// The frozen span of a drop-down list given as its markup ("<SELECT …>" and
// its options, without the closing tag).
QString FrozenListSpan(QStringView fragment);

// The same freezing with each field's conversion supplied by the caller (a
// window that reads the fields through its own procedures); an empty
// function uses the default conversion above. `input` receives the input's
// tag, `textArea` and `list` the markup from the opening tag up to the
// closing tag; each returns the markup that replaces the field.
struct FormFieldConverters {
    std::function<QString(const QString &tag)> input;
    std::function<QString(const QString &fragment)> textArea;
    std::function<QString(const QString &fragment)> list;
};
QString FreezeFormFields(QStringView html, const FormFieldConverters &converters);

} // namespace documents
