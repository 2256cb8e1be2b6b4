// Freezing HTML bodies for sending: placeholders and form fields, in both
// serialisations of a body.
#include "documents/core/freezing.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

// One body and the markup it must freeze to. The text is kept as UTF-16 literals, so every use
// goes through QString::fromUtf16. The name is only printed when a comparison fails. Two tests
// walk the same table, one with the default conversions and one with supplied ones, so a new row
// has to hold for both.
struct FreezeCase {
    const char *name;
    const char16_t *body;
    const char16_t *frozen;
};

// The expected strings are compared character for character, blanks included. An input without a
// style still leaves the blank after the tag name, as in "<SPAN >x y</SPAN>". A list keeps the
// attributes of its SELECT tag and puts one blank before the chosen text, so name=s1 with 乙
// selected gives "<SPAN name=s1> 乙</SPAN>". Every text area line ends in "<br />", the last one
// too: "1\n2" becomes "1<br />2<br />".
const FreezeCase kFreezeCases[] = {
    {"input with style, upper case",
     u"<P><INPUT style=\"WIDTH: 80px\" value=张三></P>",
     u"<P><SPAN style=\"WIDTH: 80px\">张三</SPAN></P>"},
    {"input with style, web view",
     u"<p><input style=\"width: 80px;\" value=\"张三\" name=\"a\"></p>",
     u"<p><SPAN style=\"width: 80px;\">张三</SPAN></p>"},
    {"input without style", u"<INPUT value=\"x y\">", u"<SPAN >x y</SPAN>"},
    {"unquoted value ends at its blank", u"<INPUT value=abc name=n1>", u"<SPAN >abc</SPAN>"},
    {"single-quoted value", u"<input value='a\"b'>", u"<SPAN >a\"b</SPAN>"},
    {"input without value", u"<input type=text>", u"<SPAN ></SPAN>"},
    {"check box stays, next input frozen",
     u"<INPUT type=checkbox CHECKED value=on><INPUT value=1>",
     u"<INPUT type=checkbox CHECKED value=on><SPAN >1</SPAN>"},
    {"check box, web view", u"<input type=\"checkbox\" checked=\"\">", u"<input type=\"checkbox\" checked=\"\">"},
    {"text area two lines",
     u"<TEXTAREA style=\"FONT-SIZE: 12pt\">a b\r\nc</TEXTAREA>x",
     u"<P style=\"PADDING-BOTTOM: 1.5mm; PADDING-TOP: 1.5mm; BORDER-RIGHT-WIDTH: 0px; PADDING-LEFT: 1.5mm; "
     u"PADDING-RIGHT: 1.5mm; WIDTH: 100%; FONT-SIZE: 12pt;\">a&nbsp;b<br />c<br /></P>x"},
    {"text area lines split at LF", u"<textarea>1\n2</textarea>", u"<P >1<br />2<br /></P>"},
    {"text area colour is the text colour, not the background",
     u"<textarea style=\"background-color: red; color: blue; font-family: 宋体\">t</textarea>",
     u"<P style=\"PADDING-BOTTOM: 1.5mm; PADDING-TOP: 1.5mm; BORDER-RIGHT-WIDTH: 0px; PADDING-LEFT: 1.5mm; "
     u"PADDING-RIGHT: 1.5mm; WIDTH: 100%; FONT-FAMILY: 宋体; COLOR: blue;\">t<br /></P>"},
    {"list with the second option selected",
     u"<SELECT name=s1> <OPTION value=1>甲</OPTION> <OPTION value=2 selected>乙</OPTION></SELECT>后",
     u"<SPAN name=s1> 乙</SPAN>后"},
    {"list, web view", u"<select name=\"s\"><option>a</option><option selected=\"\">b</option></select>",
     u"<SPAN name=\"s\"> b</SPAN>"},
    {"list with nothing selected freezes to its first option",
     u"<SELECT name=s1><OPTION>甲</OPTION><OPTION>乙</OPTION></SELECT>",
     u"<SPAN name=s1> 甲</SPAN>"},
    {"list without options", u"<select></select>", u"<SPAN> </SPAN>"},
    {"unclosed input runs to the end", u"<p>a<input value=1", u"<p>a<SPAN >1</SPAN>"},
    {"unclosed text area runs to the end", u"<textarea>x", u"<P >x<br /></P>"},
    {"unclosed list runs to the end", u"<select><option>q", u"<SPAN> q</SPAN>"},
    {"nothing to freeze", u"<p>plain 《标题》</p>", u"<p>plain 《标题》</p>"},
};

} // namespace

TEST(Freezing, FormFieldsInBothSerialisations)
{
    for (const auto &c : kFreezeCases) {
        EXPECT_EQ(FreezeFormFields(QString::fromUtf16(c.body)), QString::fromUtf16(c.frozen)) << c.name;
    }
}

TEST(Freezing, PlaceholdersFilledEverywhereAndEscaped)
{
    // 《拟稿人Eng》 and 《审批人》 get no value here, so they must vanish from the result instead of staying
    // as literal text. The empty stretch between the two bars after 张三 and the one before the
    // closing tag show this. The title holds quotes and angle brackets, which must come out as
    // entities or they would turn into markup in the body.
    BodyPlaceholderValues v;
    v.title = QStringLiteral("关于\"<b>\"的通知 €𠀀");
    v.drafter = QStringLiteral("张三");
    v.sendTime = QStringLiteral("2024-03-01 08:00:00");
    v.attachmentCount = QStringLiteral("2件");
    v.approverEnglish = QStringLiteral("Li");
    // 《标题》 stands twice to prove that the replacement does not stop at the first hit. 《拟稿人》 and
    // 《拟稿人Eng》 share their beginning, so a match has to include the closing mark to tell them
    // apart.
    const QString body = QStringLiteral("<p>《标题》|《标题》|《拟稿人》|《拟稿人Eng》|《发送日期》|《附件数量》|《审批人Eng》|《审批人》</p>");
    EXPECT_EQ(FillBodyPlaceholders(body, v),
              QStringLiteral("<p>关于&quot;&lt;b&gt;&quot;的通知 €𠀀|关于&quot;&lt;b&gt;&quot;的通知 €𠀀|张三||2024-03-01 08:00:00|2件|Li|</p>"));
}

TEST(Freezing, PlaceholderTextInsideAValueStaysAsTyped)
{
    BodyPlaceholderValues v;
    // The title itself looks like a placeholder and ends in an opening mark. Filling the names one
    // after another over the whole body would replace the 《拟稿人》 inside the title with 张三, so
    // inserted text must not be scanned again.
    v.title = QStringLiteral("《拟稿人》与《》的说明《");
    v.drafter = QStringLiteral("张三");
    // The outer marks around 《标题》 belong to no placeholder and stay. The title's last 《 then meets
    // the body's own 》, and that pair must not be taken for a placeholder either. 《未知》 is no known
    // name and is left as typed.
    EXPECT_EQ(FillBodyPlaceholders(QStringLiteral("《《标题》》《拟稿人》《未知》"), v),
              QStringLiteral("《《拟稿人》与《》的说明《》张三《未知》"));
}

TEST(Freezing, InputFieldPieces)
{
    // The style comes back as the whole attribute, name and quotes included, so it can be pasted
    // straight into the new tag. The value comes back without its quotes, and the apostrophe
    // inside the double quotes does not end it.
    const InputField f = ReadInputField(u"<INPUT style=\"WIDTH: 80px\" value=\"O'Brien\">");
    EXPECT_EQ(f.style, QStringLiteral("style=\"WIDTH: 80px\""));
    EXPECT_EQ(f.value, QStringLiteral("O'Brien"));
    // CR LF counts as one break, not two, and a lone LF also splits, so no empty line appears
    // between a and b.
    EXPECT_EQ(TextAreaLines(u"a\r\nb\nc"), (QStringList{"a", "b", "c"}));
}

// The freezing with each field's conversion supplied by a caller built from
// the public pieces gives the same markup as the default, and every field
// except check boxes goes through the caller.
TEST(Freezing, SuppliedFieldConversionsFromThePiecesMatchTheDefault)
{
    for (const auto &c : kFreezeCases) {
        // Collects what the converters were handed for this case only. The lambdas hold it by
        // reference, which works because conv lives no longer than the same loop pass.
        QStringList seen;
        FormFieldConverters conv;
        conv.input = [&](const QString &tag) {
            seen << tag;
            const InputField f = ReadInputField(tag);
            // The blank after SPAN is written whether or not there is a style, which is what the
            // table expects for an input without one.
            return QStringLiteral("<SPAN ") + f.style + QLatin1Char('>') + f.value + QStringLiteral("</SPAN>");
        };
        conv.textArea = [&](const QString &fragment) {
            seen << fragment;
            const TextAreaField f = ReadTextAreaField(fragment);
            return TextAreaParagraph(f.style, f.lines);
        };
        conv.list = [&](const QString &fragment) {
            seen << fragment;
            return FrozenListSpan(fragment);
        };
        const QString body = QString::fromUtf16(c.body);
        EXPECT_EQ(FreezeFormFields(body, conv), QString::fromUtf16(c.frozen)) << c.name;
        const bool fields = body.contains(QStringLiteral("<input"), Qt::CaseInsensitive)
                            || body.contains(QStringLiteral("<textarea"), Qt::CaseInsensitive)
                            || body.contains(QStringLiteral("<select"), Qt::CaseInsensitive);
        // Tells from the expected markup whether a field was converted, since each conversion
        // yields a SPAN or a P with a blank after its name. The blank matters: a plain "<P>"
        // already in the body must not count. For the lone check box neither is found, so no
        // converter may have been called although the body contains an input.
        const bool onlyCheckBoxes = !QString::fromUtf16(c.frozen).contains(QStringLiteral("<SPAN"))
                                    && !QString::fromUtf16(c.frozen).contains(QStringLiteral("<P "));
        EXPECT_EQ(!seen.isEmpty(), fields && !onlyCheckBoxes) << c.name;
    }
}

TEST(Freezing, SuppliedFieldConversionReplacesTheField)
{
    // The input converter is left unset on purpose. The INPUT at the end of the body must then
    // fall back to the built-in conversion and give "<SPAN >v</SPAN>", so a caller can replace
    // some kinds of field and leave the others alone.
    FormFieldConverters conv;
    conv.textArea = [](const QString &fragment) {
        // The fragment runs from the opening tag up to the closing tag without including it. The
        // closing tag is still consumed, because the result continues with 2 directly after
        // "[area]".
        EXPECT_EQ(fragment, QStringLiteral("<TEXTAREA style=\"COLOR: red\">a\r\nb"));
        const TextAreaField f = ReadTextAreaField(fragment);
        EXPECT_EQ(f.lines, (QStringList{"a", "b"}));
        // The text keeps its CR LF as it stood in the body, and only the lines are split.
        EXPECT_EQ(f.text, QStringLiteral("a\r\nb"));
        return QStringLiteral("[area]");
    };
    conv.list = [](const QString &fragment) {
        EXPECT_EQ(fragment, QStringLiteral("<SELECT><OPTION selected>x</OPTION>"));
        return QStringLiteral("[list]");
    };
    EXPECT_EQ(FreezeFormFields(u"1<TEXTAREA style=\"COLOR: red\">a\r\nb</TEXTAREA>2<SELECT><OPTION selected>x</OPTION></SELECT>3<INPUT value=v>",
                               conv),
              QStringLiteral("1[area]2[list]3<SPAN >v</SPAN>"));
}
