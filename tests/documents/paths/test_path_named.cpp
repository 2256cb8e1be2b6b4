// The drafting window's editor of the user's own routing paths: a path is
// added and renamed through 添加自定义流转路径 and 自定义流转路径更名.
#include "../drafting/drafting_fixture.h"

#include "documents/drafting/ui/drafting_window.h"
#include "documents/paths/custom_paths.h"
#include "documents/paths/ui/path_editor.h"
#include "documents/paths/ui/public_paths_window.h"

#include "common/session.h"
#include "scripted_dialogs.h"

using namespace documents::drafting::gui;
using namespace documents::paths;
using namespace documents::paths::gui;
using namespace draftingtest;

namespace {

class OwnPathNames : public DraftingDb {};

struct NameCase {
    bool rename;       // 自定义流转路径更名 of the chosen path, else 添加自定义流转路径
    const char16_t *name;
    bool accepted;
    const char16_t *message; // the refusal, empty when accepted
    const char16_t *names;   // the user's paths afterwards, by name
};

TEST_F(OwnPathNames, AddedAndRenamedUnderTheUsersOwnNames)
{
    ScriptedDialogs dialogs;
    SessionEmployeeNo = QStringLiteral("1012");
    CreatePath(db(), QStringLiteral("1003"), QStringLiteral("丁"), true); // another user's name is free
    CreatePath(db(), kPublicOwner, QStringLiteral("公共"), true);
    frmXZ文件草稿箱New w;
    frm公共流转路径设置 &ed = *w.pathEditor->Picture14;
    const NameCase cases[] = {
        {false, u"甲", true, u"", u"甲"},
        {false, u"甲", false, u"甲已经存在，请输入其他的名称", u"甲"},
        {false, u"丁", true, u"", u"丁,甲"},
        {true, u"甲", false, u"甲已经存在，请输入其他的名称", u"丁,甲"}, // 丁 is chosen
        {true, u"丁", true, u"", u"丁,甲"},                               // its own name
        {true, u"丙", true, u"", u"丙,甲"},
    };
    for (const NameCase &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        dialogs.messages.clear();
        ed.Text6->setText(name);
        const bool ok = c.rename ? ed.自定义流转路径更名() : ed.添加自定义流转路径();
        EXPECT_EQ(ok, c.accepted) << name.toStdString();
        EXPECT_EQ(dialogs.texts().join(u'|'), QString::fromUtf16(c.message)) << name.toStdString();
        QStringList names;
        for (const CustomPath &p : ListPaths(db(), QStringLiteral("1012"), false))
            names << p.name;
        names.sort();
        EXPECT_EQ(names.join(u','), QString::fromUtf16(c.names)) << name.toStdString();
        if (ok) {
            EXPECT_EQ(ed.Text5->text(), name) << "the path is chosen";
        }
    }
    EXPECT_EQ(ListPaths(db(), kPublicOwner, false).size(), 1) << "public paths untouched";
}

} // namespace
