#include "app/demo.h"
#include "app/fullschema.h"
#include "common/connection.h"
#include "common/lookups.h"
#include "common/org.h"
#include "prepared.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace common;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// The names of the main window's menu controls (the permission rows name them).
const QSet<QString> &menuNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> n;
        for (const char *name :
             {"TavrinC", "办公", "工作日志", "工作日志阅处", "留言板", "H21", "员工考勤情况查看", "员工排班及出勤情况",
              "H20130922", "公司文件上传", "公司文件查询", "H222", "文件柜", "文件流转情况统计", "工作日志设置",
              "H20150419", "公共流转路径设置", "审批和会签", "报销单审批", "合同会签", "签报审批", "停车费优惠签报审批",
              "预算计划审批", "预算调整审批", "H20120424", "工资单审批", "H20150922", "工程立项审批", "签报处理",
              "减免签报", "收费标准调整签报", "业户更名签报", "HG4050", "签报查询", "考评处理", "组织考评",
              "被考评者小结输入", "考评数据输入", "H3005", "考评结果显示", "考评结果排序", "考评结果综合排序",
              "考评意见", "考评平均分统计", "考评结果比较", "H30004", "设置考评体系", "客观数据管理", "客观数据查询",
              "H2014051001", "客观数据采集", "H20140510", "客观数据设置", "支出报销", "报销单填报", "报销审批查询", "报销支付确认",
              "M120111000", "费用分摊", "其它模块", "退出系统", "退出", "注销", "关于", "关于软件", "联系我们"})
            n.insert(s(name));
        return n;
    }();
    return names;
}

// The menu items a post ends up with: rows applied in order, the last wins.
QSet<QString> enabledItems(const db::Db &d, const QString &post)
{
    QHash<QString, bool> state;
    for (const MenuRight &m : MenuRightsOfPost(d, post))
        state[m.formName] = m.enabled;
    QSet<QString> on;
    for (auto it = state.cbegin(); it != state.cend(); ++it)
        if (it.value())
            on.insert(it.key());
    return on;
}

int count(const db::Db &d, const QString &sql) { return d.scalar(sql).toInt(); }

// The schema filled with the demo company (prepared once: the schema and the
// demo made in one transaction).
class DemoTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
};

TEST_F(DemoTest, FillsAConsistentOrganisation)
{
    const int staff = count(d, s("SELECT count(*) FROM 员工档案"));
    EXPECT_GE(staff, 20);
    EXPECT_LE(staff, 40);
    EXPECT_EQ(count(d, s("SELECT count(*) FROM 员工档案 WHERE 帐号密码 IS NULL OR 帐号密码 = ''")), 0);

    // Every reference points at an existing row.
    const char *dangling[] = {
        "SELECT count(*) FROM 岗位信息new p LEFT JOIN 职能部门new d ON p.职能部门代号 = d.职能部门编号"
        " WHERE d.职能部门编号 IS NULL",
        "SELECT count(*) FROM 岗位信息new p LEFT JOIN 岗位类别 k ON p.岗位类别代号 = k.岗位类别编号"
        " WHERE k.岗位类别编号 IS NULL",
        "SELECT count(*) FROM 岗位信息new p LEFT JOIN 员工档案 e ON p.工号 = e.工号"
        " WHERE p.工号 IS NOT NULL AND e.工号 IS NULL",
        "SELECT count(*) FROM 职能部门new d LEFT JOIN 职能部门类别 c ON d.职能部门类别代号 = c.部门类别代号"
        " WHERE c.部门类别代号 IS NULL",
        "SELECT count(*) FROM 岗位员工new a LEFT JOIN 岗位信息new p ON a.岗位代号 = p.岗位代号"
        " LEFT JOIN 员工档案 e ON a.员工代号 = e.工号 WHERE p.岗位代号 IS NULL OR e.工号 IS NULL",
        "SELECT count(*) FROM 上级部门new u LEFT JOIN 职能部门new d ON u.职能部门编号 = d.职能部门编号"
        " LEFT JOIN 职能部门new p ON u.上级部门编号 = p.职能部门编号"
        " WHERE d.职能部门编号 IS NULL OR (u.上级部门编号 IS NOT NULL AND p.职能部门编号 IS NULL)",
        "SELECT count(*) FROM 岗位权限设置 g LEFT JOIN 岗位信息new p ON g.岗位代号 = p.岗位代号"
        " WHERE p.岗位代号 IS NULL",
        "SELECT count(*) FROM 岗位权限设置 g WHERE NOT EXISTS"
        " (SELECT 1 FROM GroupPrivilege r WHERE r.GroupID = g.组代号)",
        "SELECT count(*) FROM 权限委托设置 w LEFT JOIN 岗位信息new a ON w.岗位 = a.岗位代号"
        " LEFT JOIN 岗位信息new b ON w.受委托岗位 = b.岗位代号 WHERE a.岗位代号 IS NULL OR b.岗位代号 IS NULL",
    };
    for (const char *q : dangling)
        EXPECT_EQ(count(d, s(q)), 0) << q;

    // Every permission row names a menu item exactly.
    for (const db::Row &r : d.query(s("SELECT DISTINCT FormName FROM GroupPrivilege")))
        EXPECT_TRUE(menuNames().contains(r.str(s("FormName")))) << r.str(s("FormName")).toStdString();

    // The features the brief of the demo asks for are there.
    EXPECT_EQ(count(d, s("SELECT count(*) FROM 职能部门new WHERE 非日常 = 1")), 1);
    EXPECT_EQ(count(d, s("SELECT count(*) FROM 职能部门new WHERE 终止日期 IS NOT NULL")), 1);
    EXPECT_GE(count(d, s("SELECT count(*) FROM 岗位信息new WHERE 部门主管 = 1 AND 终止日期 IS NULL")), 5);
    EXPECT_GE(count(d, s("SELECT count(*) FROM 岗位信息new WHERE 工号 IS NULL AND 终止日期 IS NULL")), 1);
    EXPECT_EQ(count(d, s("SELECT count(*) FROM 员工档案 WHERE 离职日期 IS NOT NULL")), 1);
    EXPECT_GE(count(d, s("SELECT count(*) FROM 岗位员工new WHERE 离岗日期 IS NOT NULL")), 1);
    // One department whose parent changed: the two readings of its parent agree.
    EXPECT_EQ(count(d, s("SELECT count(*) FROM (SELECT 职能部门编号 FROM 上级部门new GROUP BY 职能部门编号"
                         " HAVING count(*) > 1) t")),
              1);
    EXPECT_EQ(CurrentParentDept(d, s("100803"), ParentReading::LatestStart), s("1008"));
    EXPECT_EQ(CurrentParentDept(d, s("100803"), ParentReading::OpenRow), s("1008"));
    EXPECT_EQ(CurrentParentDept(d, s("10")), s(""));
    // Every active department reaches the company through active parents.
    const auto parents = CurrentParentDepts(d);
    for (const db::Row &r : d.query(s("SELECT 职能部门编号 FROM 职能部门new WHERE 终止日期 IS NULL"))) {
        QString code = r.str(s("职能部门编号"));
        for (int hops = 0; hops < 5 && !parents.value(code).isEmpty(); ++hops)
            code = parents.value(code);
        EXPECT_EQ(code, s("10")) << r.str(s("职能部门编号")).toStdString();
    }
    // Exactly one row per department and start date (the tree relies on it).
    EXPECT_EQ(count(d, s("SELECT count(*) FROM (SELECT 职能部门编号, 起始日期 FROM 上级部门new"
                         " GROUP BY 职能部门编号, 起始日期 HAVING count(*) > 1) t")),
              0);
}

TEST_F(DemoTest, StaffLoginHasOnePostAndOfficeMenus)
{
    const QString login = s(app::DemoStaffLogin);
    EXPECT_EQ(d.scalar(s("SELECT count(*) FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?"),
                       {login, s(app::DemoStaffPassword)}).toInt(),
              1);
    const QList<PostChoice> posts = CurrentPostChoices(d, login);
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].postNo, s(app::DemoStaffPost));
    EXPECT_EQ(posts[0].listText(), s("行政人事部 行政专员(主要)"));
    EXPECT_EQ(posts[0].deptCategoryName, s("职能部门"));
    EXPECT_EQ(posts[0].postCategoryName, s("职员"));

    const QSet<QString> on = enabledItems(d, posts[0].postNo);
    for (const char *item : {"TavrinC", "办公", "工作日志", "支出报销", "报销单填报", "报销审批查询", "文件柜"})
        EXPECT_TRUE(on.contains(s(item))) << item;
    // 费用分摊 is listed off; the settings group was withdrawn (授权 = 0);
    // approvals are the managers'.
    for (const char *item : {"费用分摊", "设置考评体系", "公司文件上传", "审批和会签", "报销单审批", "减免签报"})
        EXPECT_FALSE(on.contains(s(item))) << item;
}

TEST_F(DemoTest, ManagerLoginHasMainAndPartTimePostsWithTheirMenus)
{
    const QString login = s(app::DemoManagerLogin);
    EXPECT_EQ(d.scalar(s("SELECT count(*) FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?"),
                       {login, s(app::DemoManagerPassword)}).toInt(),
              1);
    QHash<QString, PostChoice> byPost;
    for (const PostChoice &c : CurrentPostChoices(d, login))
        byPost.insert(c.postNo, c);
    ASSERT_EQ(byPost.size(), 2);
    const PostChoice main = byPost.value(s(app::DemoManagerMainPost));
    const PostChoice partTime = byPost.value(s(app::DemoManagerPartTimePost));
    EXPECT_EQ(main.listText(), s("物业运营部 物业运营部经理(主要)"));
    EXPECT_EQ(partTime.listText(), s("丽景湾服务中心 丽景湾服务中心经理(兼职)"));
    EXPECT_EQ(partTime.deptCategoryName, s("物业服务中心"));

    // Both are department heads today.
    for (const PostChoice &c : {main, partTime}) {
        const QList<PostInfo> heads = PresentDeptHeadPosts(d, c.deptNo);
        ASSERT_EQ(heads.size(), 1) << c.deptNo.toStdString();
        EXPECT_EQ(heads[0].postNo, c.postNo);
        EXPECT_EQ(heads[0].holderName, s("陈志强"));
    }

    const QSet<QString> mainOn = enabledItems(d, main.postNo);
    const QSet<QString> partOn = enabledItems(d, partTime.postNo);
    for (const QSet<QString> &on : {mainOn, partOn})
        for (const char *item : {"办公", "审批和会签", "报销单审批", "合同会签", "工作日志阅处", "报销单填报"})
            EXPECT_TRUE(on.contains(s(item))) << item;
    // Sign-reports are the service centre's: only in the part-time post.
    for (const char *item : {"签报处理", "减免签报", "业户更名签报"}) {
        EXPECT_FALSE(mainOn.contains(s(item))) << item;
        EXPECT_TRUE(partOn.contains(s(item))) << item;
    }
    // Payroll approval: the manager group lists it off and nothing turns it on.
    EXPECT_FALSE(mainOn.contains(s("工资单审批")));
    // The finance post gets it, and 费用分摊, through the finance group.
    const QSet<QString> finance = enabledItems(d, s("P009"));
    EXPECT_TRUE(finance.contains(s("工资单审批")));
    EXPECT_TRUE(finance.contains(s("费用分摊")));
}

TEST_F(DemoTest, LeftAndMovedEmployees)
{
    const QString left = d.scalar(s("SELECT 工号 FROM 员工档案 WHERE 离职日期 IS NOT NULL")).toString();
    ASSERT_FALSE(left.isEmpty());
    EXPECT_FALSE(PostsHeldOn(d, left, QDate(2023, 6, 1)).isEmpty()) << "the assignment itself is still open";
    EXPECT_TRUE(CurrentPostChoices(d, left).isEmpty());

    // 宋雨 moved from the closed 市场拓展部 to 丽景湾.
    const QList<PostChoice> moved = CurrentPostChoices(d, s("1020"));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].postName, s("丽景湾客服主管"));
    const QList<Assignment> before = PostsHeldOn(d, s("1020"), QDate(2020, 5, 1));
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(PostName(d, before[0].postNo), s("市场专员"));
    EXPECT_EQ(PostsHeldInMonth(d, s("1020"), s("202106")).size(), 1);
    EXPECT_EQ(PostsHeldInMonth(d, s("1020"), s("202107")).size(), 1);
}

TEST_F(DemoTest, RightsAndDelegations)
{
    EXPECT_TRUE(HoldsNonDailyRight(d, s("1001")));
    EXPECT_FALSE(HoldsNonDailyRight(d, s("1003"))) << "ended right";
    EXPECT_FALSE(HoldsNonDailyRight(d, s(app::DemoStaffLogin)));

    const QDateTime now = QDateTime::currentDateTime();
    // One delegation in force now, one expired.
    EXPECT_EQ(DelegatingPostsAt(d, delegation::ExpenseApproval, {s("P009")}, now), QStringList({s("P008")}));
    EXPECT_TRUE(DelegatingPostsAt(d, delegation::Documents, {s("P003")}, now).isEmpty());
    EXPECT_EQ(DelegatingPostsAt(d, delegation::Documents, {s("P003")}, QDateTime(QDate(2024, 1, 20), QTime(9, 0))),
              QStringList({s("P021")}));
}

// The demo is dated from the server's clock: nothing is sent, answered,
// finished, dated or decided after the server's now.
TEST_F(DemoTest, NothingIsDatedAfterTheServersNow)
{
    const QDateTime now = ServerDateTime(d);
    struct Case {
        const char *what;
        const char *sql; // the latest moment, as "m"
    };
    const Case cases[] = {
        {"a finished document's end", "SELECT MAX(结束日期) AS m FROM XZ文件记录 WHERE 是否结束 = 1"},
        {"a document's sending", "SELECT MAX(发送日期) AS m FROM XZ文件记录"},
        {"a routing answer", "SELECT MAX(回复日期) AS m FROM XZ文件流转情况"},
        {"a claim's date", "SELECT MAX(报销日期) AS m FROM 报销单表"},
        {"a claim's submission", "SELECT MAX(报批日期) AS m FROM 报销单表"},
        {"a claim's approval", "SELECT MAX(审批日期) AS m FROM 报销单表"},
        {"a claim step's decision", "SELECT MAX(审批日期) AS m FROM 报销单审批"},
    };
    for (const Case &c : cases) {
        const auto row = d.queryOne(s(c.sql));
        ASSERT_TRUE(row) << c.what;
        QDateTime latest = row->dateTime(s("m"));
        latest = latest.addMSecs(-latest.time().msec()); // the server's now is read to the second
        ASSERT_TRUE(latest.isValid()) << c.what << ": the demo has none";
        EXPECT_LE(latest, now) << c.what << ": " << latest.toString(Qt::ISODate).toStdString() << " after "
                               << now.toString(Qt::ISODate).toStdString();
    }
}

// Every paid claim of the demo is on a slip that exists, with a line of its
// own, so the cashier's files and the claim's payment line name a real slip.
TEST_F(DemoTest, EveryPaidClaimIsOnItsSlip)
{
    EXPECT_GE(count(d, s("SELECT COUNT(*) FROM 报销单表 WHERE 财务支付确认日期 IS NOT NULL")), 2);
    EXPECT_EQ(count(d, s("SELECT COUNT(*) FROM 报销单表 WHERE 财务支付确认日期 IS NOT NULL AND 报销支付单编号 IS NULL")), 0);
    EXPECT_EQ(count(d, s("SELECT COUNT(*) FROM 报销单表 c WHERE c.报销支付单编号 IS NOT NULL AND NOT EXISTS"
                         " (SELECT 1 FROM 报销支付确认单 p WHERE p.报销支付单编号 = c.报销支付单编号)")),
              0);
    EXPECT_EQ(count(d, s("SELECT COUNT(*) FROM 报销单表 c WHERE c.报销支付单编号 IS NOT NULL AND NOT EXISTS"
                         " (SELECT 1 FROM 报销支付确认清单 l WHERE l.报销支付单编号 = c.报销支付单编号 AND l.凭证编号 = c.凭证编号)")),
              0);
    // The telephone bills of the claims demo are among them.
    EXPECT_EQ(count(d, s("SELECT COUNT(*) FROM 报销单表 c INNER JOIN 报销单明细 m ON m.报销单ID = c.报销单ID"
                         " WHERE m.摘要 = '办公室固定电话费' AND c.报销支付单编号 LIKE '现金-%'")),
              1);
}

// The demo database file itself (SQLite, whatever engine the run tests).
TEST(DemoFile, CreatesRefusesAnExistingFileAndCleansUpAfterFailure)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(s("演示.db"));
    QString error;
    ASSERT_TRUE(app::CreateDemoDatabase(file, &error)) << error.toStdString();
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(s("QSQLITE"), s("demo_check"));
        h.setDatabaseName(file);
        ASSERT_TRUE(h.open());
        const db::Db c(s("demo_check"));
        EXPECT_EQ(CurrentPostChoices(c, s(app::DemoManagerLogin)).size(), 2);
        EXPECT_FALSE(MenuRightsOfPost(c, s(app::DemoStaffPost)).isEmpty());
        h.close();
    }
    QSqlDatabase::removeDatabase(s("demo_check"));

    const qint64 size = QFileInfo(file).size();
    EXPECT_FALSE(app::CreateDemoDatabase(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QFileInfo(file).size(), size) << "an existing file is left alone";

    const QString noFolder = dir.filePath(s("没有/演示.db"));
    error.clear();
    EXPECT_FALSE(app::CreateDemoDatabase(noFolder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(noFolder));
    EXPECT_FALSE(app::CreateDemoDatabase(QString(), &error));
}

// The header's two journal bytes (18 and 19): 2 and 2 for WAL mode, 1 and 1
// for a rollback journal.
QByteArray journalBytes(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(20).mid(18, 2);
}

// What the program's connection reads back of its journal and sync modes.
QString programModes()
{
    return db::main().scalar(s("PRAGMA journal_mode")).toString() + u'/' + db::main().scalar(s("PRAGMA synchronous")).toString();
}

// A file in rollback mode, as an earlier program or another tool left it.
void makeRollbackFile(const QString &file)
{
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(s("QSQLITE"), s("rollback_made"));
        h.setDatabaseName(file);
        ASSERT_TRUE(h.open());
        db::Db(s("rollback_made")).batch({s("PRAGMA journal_mode=DELETE"), s("CREATE TABLE 旧表 (v TEXT)"), s("INSERT INTO 旧表 VALUES ('旧')")});
        h.close();
    }
    QSqlDatabase::removeDatabase(s("rollback_made"));
}

// The engine's view of a file system without shared memory between
// processes, while it lives: the files of its default file system, made the
// default, have no shared-memory methods (Lacking), or have them and cannot
// map it (Unmappable, as on some network shares).
class NoSharedMemory {
public:
    enum Kind { Lacking, Unmappable };
    explicit NoSharedMemory(Kind kind)
    {
        s_kind = kind;
        // The library the SQL driver loaded.
        m_library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!m_library)
            return;
        const auto find = reinterpret_cast<decltype(&sqlite3_vfs_find)>(dlsym(m_library, "sqlite3_vfs_find"));
        m_register = reinterpret_cast<decltype(&sqlite3_vfs_register)>(dlsym(m_library, "sqlite3_vfs_register"));
        m_unregister = reinterpret_cast<decltype(&sqlite3_vfs_unregister)>(dlsym(m_library, "sqlite3_vfs_unregister"));
        if (!find || !m_register || !m_unregister || !(s_real = find(nullptr)))
            return;
        m_vfs = *s_real;
        m_vfs.zName = "tavrin-test-no-shm";
        m_vfs.xOpen = &NoSharedMemory::open;
        m_registered = m_register(&m_vfs, 1) == SQLITE_OK;
    }
    ~NoSharedMemory()
    {
        if (m_registered) {
            m_register(s_real, 1);
            m_unregister(&m_vfs);
        }
        if (m_library)
            dlclose(m_library);
    }
    bool active() const { return m_registered; }

private:
    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        const int rc = s_real->xOpen(s_real, name, file, flags, outFlags);
        if (rc == SQLITE_OK && file->pMethods && (flags & SQLITE_OPEN_MAIN_DB)) {
            s_methods = *file->pMethods;
            if (s_kind == Unmappable) {
                s_methods.xShmMap = [](sqlite3_file *, int, int, int, void volatile **) { return SQLITE_IOERR_SHMMAP; };
            } else {
                s_methods.iVersion = 1;
                s_methods.xShmMap = nullptr;
                s_methods.xShmLock = nullptr;
                s_methods.xShmBarrier = nullptr;
                s_methods.xShmUnmap = nullptr;
                s_methods.xFetch = nullptr;
                s_methods.xUnfetch = nullptr;
            }
            file->pMethods = &s_methods;
        }
        return rc;
    }
    static inline Kind s_kind = Lacking;
    static inline sqlite3_vfs *s_real = nullptr;
    static inline sqlite3_io_methods s_methods{};
    void *m_library = nullptr;
    decltype(&sqlite3_vfs_register) m_register = nullptr;
    decltype(&sqlite3_vfs_unregister) m_unregister = nullptr;
    sqlite3_vfs m_vfs{};
    bool m_registered = false;
};

// The program keeps every file it opens in WAL mode: a new demo file (made
// in it), a file in rollback mode (converted as it opens it), and a copy of
// each; it reads the mode back and says nothing. Where the file cannot be in
// WAL mode now (another program holds it open in rollback mode) or at all
// (no shared memory), the program says so in one sentence, goes on in the
// mode the file has (its saves written through: synchronous=FULL) and saves.
TEST(DemoFile, TheProgramKeepsEveryFileItOpensInWalMode)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString demo = dir.filePath(s("演示.db")), rollback = dir.filePath(s("旧文件.db"));
    ASSERT_TRUE(app::CreateDemoDatabase(demo));
    EXPECT_EQ(journalBytes(demo), QByteArray("\x02\x02", 2));
    makeRollbackFile(rollback);
    ASSERT_EQ(journalBytes(rollback), QByteArray("\x01\x01", 2));
    const QString demoCopy = dir.filePath(s("演示副本.db")), rollbackCopy = dir.filePath(s("旧文件副本.db"));
    ASSERT_TRUE(QFile::copy(demo, demoCopy));
    ASSERT_TRUE(QFile::copy(rollback, rollbackCopy));
    for (const QString &file : {demo, rollback, demoCopy, rollbackCopy}) {
        ASSERT_TRUE(OpenDatabase(QString(), QString(), file, QString(), s("QSQLITE"))) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(programModes(), s("wal/1")) << file.toStdString();
        QSqlDatabase::database(s("DbConnection"), false).close();
        EXPECT_EQ(journalBytes(file), QByteArray("\x02\x02", 2)) << file.toStdString();
    }
    EXPECT_EQ(dialogs.texts(), QStringList());

    // A file in rollback mode another program holds open (reading it): the
    // program does not wait for it past a moment, says so and goes on in
    // that mode; opened next without the other program, it is converted.
    dialogs.clear();
    const QString held = dir.filePath(s("他人打开.db"));
    makeRollbackFile(held);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(s("QSQLITE"), s("other_program"));
        other.setDatabaseName(held);
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(other.transaction());
        EXPECT_EQ(db::Db(s("other_program")).scalar(s("SELECT COUNT(*) FROM 旧表")).toInt(), 1);
        QElapsedTimer opening;
        opening.start();
        ASSERT_TRUE(OpenDatabase(QString(), QString(), held, QString(), s("QSQLITE")));
        EXPECT_LT(opening.elapsed(), 10000) << "far under the 30 s busy timeout";
        EXPECT_EQ(programModes(), s("delete/2"));
        EXPECT_EQ(dialogs.texts(), QStringList{s("数据库文件“%1”正被其他程序以“删除日志”模式使用，现在不能改用 WAL 日志模式，"
                                                  "程序以这个模式打开它，每次保存都直接写入磁盘，一个查询读取时其他的保存要等它读完。")
                                                   .arg(QDir::toNativeSeparators(held))});
        other.rollback();
        other.close();
    }
    QSqlDatabase::removeDatabase(s("other_program"));
    EXPECT_EQ(journalBytes(held), QByteArray("\x01\x01", 2));
    dialogs.clear();
    ASSERT_TRUE(OpenDatabase(QString(), QString(), held, QString(), s("QSQLITE")));
    EXPECT_EQ(programModes(), s("wal/1"));
    EXPECT_EQ(db::main().scalar(s("SELECT COUNT(*) FROM 旧表")).toInt(), 1);
    EXPECT_EQ(dialogs.texts(), QStringList());

    for (const NoSharedMemory::Kind kind : {NoSharedMemory::Lacking, NoSharedMemory::Unmappable}) {
        SCOPED_TRACE(kind == NoSharedMemory::Lacking ? "no shared memory" : "shared memory that cannot be mapped");
        dialogs.clear();
        const QString plain = dir.filePath(s("无共享内存%1.db").arg(int(kind)));
        makeRollbackFile(plain);
        {
            const NoSharedMemory noShm(kind);
            ASSERT_TRUE(noShm.active());
            ASSERT_TRUE(OpenDatabase(QString(), QString(), plain, QString(), s("QSQLITE"))) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(programModes(), s("delete/2"));
            db::main().exec(s("INSERT INTO 旧表 VALUES ('新')"));
            EXPECT_EQ(db::main().scalar(s("SELECT COUNT(*) FROM 旧表")).toInt(), 2);
            QSqlDatabase::database(s("DbConnection"), false).close();
            QSqlDatabase::removeDatabase(s("DbConnection"));
        }
        EXPECT_EQ(dialogs.texts(), QStringList{s("数据库文件“%1”不能使用 WAL 日志模式（它所在的文件系统不支持进程间共享内存，或它的文件夹不能写入），"
                                                  "程序以它现有的“删除日志”模式打开它，每次保存都直接写入磁盘，一个查询读取时其他的保存要等它读完。")
                                                   .arg(QDir::toNativeSeparators(plain))});
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
        EXPECT_EQ(journalBytes(plain), QByteArray("\x01\x01", 2));
    }
}

} // namespace
