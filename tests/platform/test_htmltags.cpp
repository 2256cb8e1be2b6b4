// The HTML tag scanner on the two serialisations of a body (the old
// upper-case one and the web view's) and on markup that is not well-formed;
// a large body cut in two for its view.
#include "platform/bodycut.h"
#include "platform/htmltags.h"

#include "body_test_util.h"
#include <gtest/gtest.h>
#include <vector>

using namespace bodytest;

namespace html = platform::html;

// Passing a table row means the scanner returned exactly the expected slice of markup, so both the
// start and the end of the tag are checked at once.
TEST(HtmlTags, FindsTagsByNameInAnyCase)
{
    // from is the offset where the search begins. An empty tag stands for no match, so tagText has
    // to give empty text for a tag that was not found.
    struct Case { const char *html; const char *name; int from; const char *tag; };
    // From offset 1 the '<' of "<input/>" at 0 is already behind the search, so the match is the
    // second tag, at 8. A quote that never closes does not swallow the rest: the tag then ends at
    // the first '>' after it.
    const Case cases[] = {
        {"a<INPUT value=x>b", "input", 0, "<INPUT value=x>"},
        {"a<input value=\"x\">b", "INPUT", 0, "<input value=\"x\">"},
        {"<inputs a=1><input b=2>", "input", 0, "<input b=2>"},         // not a longer name
        {"<input/><input>", "input", 1, "<input>"},
        {"<!-- <input a> --><input b>", "input", 0, "<input b>"},       // comments passed over
        {"<!DOCTYPE html><p>", "p", 0, "<p>"},
        {"x < y <p class='a>b'>", "p", 0, "<p class='a>b'>"},          // '>' inside quotes
        {"</input><input c>", "input", 0, "<input c>"},                // end tags are not start tags
        {"<input value='unclosed >rest", "input", 0, "<input value='unclosed >"},
        {"<input value=x", "input", 0, "<input value=x"},               // unclosed tag: to the end
        {"<p>", "input", 0, ""},
        {"<!-- <input> never closed", "input", 0, ""},
    };
    for (const Case &c : cases) {
        const QString h = u(c.html);
        const html::Tag t = html::findTag(h, u(c.name), c.from);
        // A tag refers to its markup by offsets, so its text must be read from the same string
        // that was searched.
        EXPECT_EQ(html::tagText(h, t).toString(), u(c.tag)) << c.html;
    }
}

TEST(HtmlTags, ReadsAttributesQuotedOrNot)
{
    // present is kept apart from value because an attribute without a value, as in "<option
    // selected>", exists with an empty value, while a missing one has no value at all.
    struct Case { const char *tag; const char *name; bool present; const char *value; };
    // Names match whole and outside quotes: neither data-value nor the text inside title="value=x"
    // counts as value. Entities come back as written, "a &amp; b", so decoding is left to the
    // caller.
    const Case cases[] = {
        {"<INPUT style=\"WIDTH: 80px\" value=甲>", "value", true, "甲"},
        {"<input style=\"width: 80px;\" value=\"甲 乙\">", "VALUE", true, "甲 乙"},
        {"<input value='a \"b\"'>", "value", true, "a \"b\""},
        {"<input value = \"spaced\" >", "value", true, "spaced"},
        {"<INPUT value=a/b.jpg size=3>", "value", true, "a/b.jpg"},
        {"<input data-value=\"no\" value=yes>", "value", true, "yes"},
        {"<input title=\"value=x\" name=n>", "value", false, ""},
        {"<option selected>", "selected", true, ""},
        {"<option selected=\"\">", "selected", true, ""},
        {"<INPUT type=checkbox CHECKED>", "checked", true, ""},
        {"<input value=\"a &amp; b\">", "value", true, "a &amp; b"},
        {"<input value=\"unclosed>", "value", true, "unclosed"},
        {"<input value=>", "value", true, ""},
        {"<input value", "value", true, ""},
        {"<input>", "value", false, ""},
        {"not a tag value=1", "value", false, ""},
    };
    for (const Case &c : cases) {
        const auto v = html::attribute(u(c.tag), u(c.name));
        EXPECT_EQ(v.has_value(), c.present) << c.tag;
        EXPECT_EQ(html::hasAttribute(u(c.tag), u(c.name)), c.present) << c.tag;
        // EXPECT_EQ does not stop the test, so the loop gets here even after a mismatch. Reading
        // an empty optional would be undefined.
        if (v && c.present) {
            EXPECT_EQ(*v, u(c.value)) << c.tag;
        }
    }
}

TEST(HtmlTags, WritesAndRemovesAttributes)
{
    // set and removed both start from tag; the removal does not work on the result of the set.
    struct Case { const char *tag; const char *name; const char *value; const char *set; const char *removed; };
    // A replaced attribute keeps its place and its spelling in the tag, and its value is always
    // written in double quotes, so a"b becomes a&quot;b. A new attribute goes before the closing
    // '>' or '/>', or at the very end when the tag is unclosed, and no '>' is added. Removal also
    // takes the space before the attribute.
    const Case cases[] = {
        {"<INPUT value=old size=3>", "value", "新", "<INPUT value=\"新\" size=3>", "<INPUT size=3>"},
        {"<input value='old'>", "VALUE", "a\"b", "<input value=\"a&quot;b\">", "<input>"},
        {"<option selected>", "selected", "selected", "<option selected=\"selected\">", "<option>"},
        {"<input type=text>", "value", "x", "<input type=text value=\"x\">", "<input type=text>"},
        {"<br/>", "class", "c", "<br class=\"c\" />", "<br/>"},
        {"<input type=text", "value", "x", "<input type=text value=\"x\"", "<input type=text"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(html::setAttribute(u(c.tag), u(c.name), u(c.value)), u(c.set)) << c.tag;
        EXPECT_EQ(html::removeAttribute(u(c.tag), u(c.name)), u(c.removed)) << c.tag;
    }
}

TEST(HtmlTags, FindsTheMatchingEndTag)
{
    struct Case { const char *html; const char *name; const char *inner; bool found; };
    // Nested elements of the same name are paired off: in the first row the inner </div> belongs
    // to the inner div, so the match is the later </DIV>. Tags inside a textarea or a comment take
    // no part in the pairing.
    const Case cases[] = {
        {"<div>a<div>b</div>c</DIV>d", "div", "a<div>b</div>c", true},
        {"<SELECT name=s> <OPTION>a</OPTION><option selected>b</option></select>x", "select",
         " <OPTION>a</OPTION><option selected>b</option>", true},
        {"<TEXTAREA><div></div></TEXTAREA>", "textarea", "<div></div>", true},   // text, not tags
        {"<textarea>a</textareax></textarea>", "textarea", "a</textareax>", true},
        {"<div><textarea></div></textarea></div>", "div", "<textarea></div></textarea>", true},
        {"<div>never closed<div></div>", "div", "", false},
        {"<input value=1>", "input", "", false},                              // no content
        {"<div/>", "div", "", false},
        {"<p>a<!-- </p> --></p>", "p", "a<!-- </p> -->", true},
    };
    for (const Case &c : cases) {
        const QString h = u(c.html);
        const html::Tag open = html::findTag(h, u(c.name));
        // An invalid start tag would make the offsets used below meaningless, so this ends the
        // whole test instead of going on to the next row.
        ASSERT_TRUE(open.valid()) << c.html;
        const html::Tag close = html::findEndTag(h, open);
        EXPECT_EQ(close.valid(), c.found) << c.html;
        if (close.valid() && c.found) {
            EXPECT_TRUE(close.closing);
            // The content runs from just past the start tag to the '<' of the end tag. For
            // "<p>a<!-- </p> --></p>" that is offset 3 up to 17, 14 characters.
            EXPECT_EQ(h.mid(open.end, close.start - open.end), u(c.inner)) << c.html;
        }
    }
    const QString h = u("<tr><td>1</td></tr><TR><td>2</td></TR>");
    // indexOf is case-sensitive by default, so "<TR>" finds the second row, at 19. The search from
    // there must give </TR> at 33, not the first row's </tr> at 14.
    const html::Tag second = html::findClosingTag(h, u"tr", h.indexOf(u"<TR>"));
    EXPECT_EQ(second.start, h.indexOf(u"</TR>"));
}

TEST(HtmlTags, NeverStopsOnBrokenMarkup)
{
    // Every tag is visited once and the scan ends.
    const QString broken = u("<<input a=1>> < p <div class=\"x>y <p>text</ <b>b</b> <!-- open <input b='c");
    int tags = 0;
    // Each search resumes at the end of the previous tag, so the loop finishes only if every tag
    // found moves the position forward.
    for (html::Tag t = html::nextTag(broken); t.valid(); t = html::nextTag(broken, t.end)) {
        ASSERT_GT(t.end, t.start);
        ++tags;
        // A cap, so that a scan which kept returning tags would fail here instead of hanging the
        // test run.
        ASSERT_LT(tags, 50);
    }
    // The doubled '<', the "< p" and the "</ " are text. The quote in the div never closes, so
    // that tag ends at its first '>' and the <p> is still seen. The open comment hides the last
    // input.
    EXPECT_EQ(tags, 5); // <input a=1>, <div ...>, <p>, <b>, </b>
}

TEST(HtmlTags, WorkingFilesDeclareUtf8)
{
    struct Case { const char *in; const char *out; };
    // An existing charset is changed where it stands, either in the content text or in a charset
    // attribute. Without one, a new meta goes right after the head's start tag, or at the very
    // front if there is no head. A meta that names no charset does not count as a declaration.
    const Case cases[] = {
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>正文</body></html>",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>正文</body></html>"},
        {"<HTML><HEAD><META charset=GBK></HEAD></HTML>", "<HTML><HEAD><META charset=\"utf-8\"></HEAD></HTML>"},
        {"<html><head><title>t</title></head></html>", "<html><head><meta charset=\"utf-8\"><title>t</title></head></html>"},
        {"<div>正文</div>", "<meta charset=\"utf-8\"><div>正文</div>"},
        {"<meta name=x content=y><p>", "<meta charset=\"utf-8\"><meta name=x content=y><p>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(html::withUtf8Charset(u(c.in)), u(c.out)) << c.in;
}

TEST(HtmlTags, EscapeAndUnescape)
{
    EXPECT_EQ(html::escape(u("a<b>&\"c\"")), u("a&lt;b&gt;&amp;&quot;c&quot;"));
    // Entity names match in any case, and numeric references work in decimal (20013 is 中) and in
    // hex (6587 is 文). The bytes C2 A0 are the UTF-8 form of the no-break space. An unknown entity
    // and a lone '&' stay as they are.
    EXPECT_EQ(html::unescape(u("a&lt;b&GT;&amp;&quot;&#20013;&#x6587;&nbsp;&bogus;&")), u("a<b>&\"中文\xc2\xa0&bogus;&"));
    EXPECT_EQ(html::unescape(html::escape(u("<x y=\"1&2\">"))), u("<x y=\"1&2\">"));
}

// A body cut for drawing its first part at once: where the cut falls, and
// what goes into which element afterwards (the body first, then each
// container open at the cut, outermost first).
TEST(HtmlTags, CutsABodyBetweenChildrenOfItsContainers)
{
    // firstChars is the least length of the first part, counted with its markup from the end of
    // the body's start tag. With 20, "<div id=a><center>" gives 18, and the paragraph after it
    // brings the count to 27, so the cut falls there.
    struct Case {
        const char *what;
        const char *page;
        int firstChars;
        const char *first;              // nullptr: not cut
        // The end tags of containers open at the cut appear in no part, since those elements
        // already exist when their rest is added. The body's rest runs on to the end of the page.
        std::vector<const char *> rest;
    };
    // A cut is refused where content added later would lose its context, such as a <b> that the
    // parser carries into the next paragraph. In the plaintext row the first paragraph is only 9
    // of the 12 characters asked for, and after it no place to cut is left.
    const Case cases[] = {
        {"no body", "<p>aa</p><p>bb</p>", 1, nullptr, {}},
        {"between children of the body", "<html><body><p>aa</p><p>bb</p><p>cc</p></body></html>", 5,
         "<html><body><p>aa</p>", {"<p>bb</p><p>cc</p></body></html>"}},
        {"inside two containers", "<body><div id=a><center><p>aa</p><p>bb</p></center><p>cc</p></div><p>dd</p></body>", 20,
         "<body><div id=a><center><p>aa</p>", {"<p>dd</p></body>", "<p>cc</p>", "<p>bb</p>"}},
        {"never inside a table", "<body><table><tr><td>aa</td></tr><tr><td>bb</td></tr></table></body>", 5, nullptr, {}},
        {"never inside a paragraph or a list", "<body><p>aa<span>bb</span>cc</p><ul><li>dd<li>ee</ul></body>", 2,
         "<body><p>aa<span>bb</span>cc</p>", {"<ul><li>dd<li>ee</ul></body>"}},
        {"a formatting element closed by its paragraph is opened again after it",
         "<body><p><b>aa</p><p>bb</p><p>cc</p></body>", 5, nullptr, {}},
        {"a form closed by its container still holds what follows", "<body><div><form><p>aa</p></div><p>bb</p><p>cc</p></body>", 3,
         nullptr, {}},
        {"the rest of the page is the text of a plaintext", "<body><p>aa</p><plaintext><p>bb</p><p>cc</p></body>", 12, nullptr, {}},
        {"a text area's markup is text", "<body><textarea><p>aa</p><p>bb</p></textarea><p>cc</p></body>", 5,
         "<body><textarea><p>aa</p><p>bb</p></textarea>", {"<p>cc</p></body>"}},
        {"an end tag inside a cell does not close the container outside the table",
         "<body><div><table><tr><td></div>aa</td></tr></table><p>bb</p></div><p>cc</p></body>", 40,
         "<body><div><table><tr><td></div>aa</td></tr></table>", {"<p>cc</p></body>", "<p>bb</p>"}},
        {"a block closes the paragraph it starts in", "<body><p>aa<div>bb</div><p>cc</p></body>", 3,
         "<body><p>aa<div>bb", {"<p>cc</p></body>", ""}},
        {"upper-case tags of the old serialisation", "<BODY><DIV><P>aa</P><P>bb</P></DIV></BODY>", 8,
         "<BODY><DIV><P>aa</P>", {"</BODY>", "<P>bb</P>"}},
    };
    for (const Case &c : cases) {
        const html::BodyCut cut = html::cutBody(u(c.page), c.firstChars);
        if (!c.first) {
            EXPECT_FALSE(cut.cut()) << c.what;
            // An uncut page comes back whole in first, so a caller can show first in either case.
            EXPECT_EQ(cut.first, u(c.page)) << c.what;
            continue;
        }
        EXPECT_EQ(cut.first, u(c.first)) << c.what;
        QStringList rest;
        for (const char *r : c.rest)
            rest << u(r);
        // Comparing whole lists checks the number of parts too. A container with nothing left
        // still needs its empty entry, as the div in the "block closes the paragraph" row, or the
        // parts would no longer line up with the open elements.
        EXPECT_EQ(cut.rest, rest) << c.what;
    }
}
