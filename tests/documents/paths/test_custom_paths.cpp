/*
 * Runs the custom path functions directly against the database, without any window. One test
 * covers the paths themselves, with names, modes, renaming and deletion, and the other covers the
 * steps inside one path. Both build up state as they go: the ids returned by early calls are used
 * later, and the expected counts and positions depend on every write before them. A call inserted
 * or moved in the middle therefore shifts the expectations below it.
 */
#include "paths_fixture.h"

namespace {

using namespace documents::paths;

TEST_F(CustomPaths, NamesAreUniquePerOwnerAndModesFollowTheBox)
{
    const PathWrite mine = CreatePath(db, QStringLiteral("1001"), QStringLiteral("报销审批"), false);
    ASSERT_TRUE(mine.ok);
    // Refused although the mode differs, since only owner and name decide. The calls after it show
    // that the same name is free for another owner.
    EXPECT_EQ(CreatePath(db, QStringLiteral("1001"), QStringLiteral("报销审批"), true).refusal,
              QStringLiteral("报销审批已经存在，请输入其他的名称"));
    EXPECT_TRUE(CreatePath(db, QStringLiteral("1002"), QStringLiteral("报销审批"), true).ok) << "another owner";
    EXPECT_TRUE(CreatePath(db, kPublicOwner, QStringLiteral("报销审批"), true).ok) << "a public path";
    EXPECT_TRUE(CreatePath(db, QStringLiteral("1001"), QString(), true).ok) << "an empty name is accepted";
    const PathWrite other = CreatePath(db, QStringLiteral("1001"), QStringLiteral("会签"), true);

    const auto mineAndPublic = ListPaths(db, QStringLiteral("1001"), true);
    // Employee 1001 owns 报销审批, the path with the empty name and 会签, and the public path makes
    // four. The path of 1002 must not appear.
    ASSERT_EQ(mineAndPublic.size(), 4);
    EXPECT_TRUE(mineAndPublic[0].parallel) << "单级 = 1 unless 逐级流转 is ticked";
    EXPECT_EQ(ModeText(mineAndPublic[0].parallel), QStringLiteral("平行流转"));
    EXPECT_EQ(ListPaths(db, QStringLiteral("1001"), false).size(), 3);
    EXPECT_EQ(ListPaths(db, kPublicOwner, false).size(), 1);

    // The check for duplicates has to leave out the path being renamed, or changing only its mode
    // would be refused. The mode is written here, as the next line sees parallel turn false.
    EXPECT_TRUE(RenamePath(db, mine.id, QStringLiteral("1001"), QStringLiteral("报销审批"), true).ok) << "its own name";
    EXPECT_FALSE(ListPaths(db, QStringLiteral("1001"), false)[0].parallel);
    EXPECT_EQ(RenamePath(db, mine.id, QStringLiteral("1001"), QStringLiteral("会签"), true).refusal,
              DuplicateNameMessage(QStringLiteral("会签")));
    EXPECT_TRUE(RenamePath(db, other.id, QStringLiteral("1001"), QStringLiteral("O'Brien \"会签\" 100%"), false).ok);
    // Still at index 2 after the rename, as the third path created for 1001.
    EXPECT_EQ(ListPaths(db, QStringLiteral("1001"), false)[2].name, QStringLiteral("O'Brien \"会签\" 100%"));
    EXPECT_TRUE(DeletePath(db, other.id));
    // The row is gone by now, which is reported through ok and not by an exception.
    EXPECT_FALSE(RenamePath(db, other.id, QStringLiteral("1001"), QStringLiteral("x"), true).ok);
}

TEST_F(CustomPaths, StepsKeepWholeNamesAndNumbersOneToN)
{
    const qint64 path = CreatePath(db, kPublicOwner, QStringLiteral("公共"), true).id;
    const auto p1 = PostAsStep(db, QStringLiteral("P1"));
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->deptName, QStringLiteral("总经理 办公室"));
    EXPECT_EQ(p1->postName, QStringLiteral("主任 [兼]"));
    EXPECT_EQ(p1->holderEnglish, QStringLiteral("Zhang Wei"));
    const auto vacant = PostAsStep(db, QStringLiteral("P3"));
    ASSERT_TRUE(vacant);
    EXPECT_TRUE(vacant->holder.isEmpty());
    EXPECT_FALSE(PostAsStep(db, QStringLiteral("nope")));

    const qint64 s1 = AppendStep(db, path, *p1);
    const qint64 s2 = AppendStep(db, path, *PostAsStep(db, QStringLiteral("P2")));
    const qint64 s3 = AppendStep(db, path, *vacant);
    AppendStep(db, path, *p1);
    EXPECT_EQ(numbers(path), (QList<int>{1, 2, 3, 4}));
    // A vacant post's empty holder is stored as NULL, not as an empty string.
    EXPECT_TRUE(db.queryOne(QStringLiteral("SELECT 审批人 FROM XZ自定义流转路径详细 WHERE ID = ?"), {s3})->isNull(QStringLiteral("审批人")));

    // Another workstation left a gap; a delete numbers 1…n again.
    db.exec(QStringLiteral("UPDATE XZ自定义流转路径详细 SET 序号 = 9 WHERE ID = ?"), {s3});
    // Before this call the numbers are 1, 2, 4 and 9, with the P3 step last. Removing number 2
    // leaves 1, 4 and 9, which close up to 1, 2, 3 in the same order.
    DeleteStep(db, path, s2);
    EXPECT_EQ(numbers(path), (QList<int>{1, 2, 3}));
    EXPECT_EQ(posts(path), (QStringList{"P1", "P1", "P3"}));

    EXPECT_FALSE(MoveStep(db, path, s1, -1)) << "the first step stays";
    // The step trades places with its neighbour, so s1 becomes number 2 and the numbers stay
    // without a gap.
    EXPECT_TRUE(MoveStep(db, path, s1, +1));
    EXPECT_EQ(ListSteps(db, path)[1].id, s1);
    EXPECT_EQ(numbers(path), (QList<int>{1, 2, 3}));
    EXPECT_FALSE(MoveStep(db, path, s3, +1)) << "the last step stays";

    // Only the post's details change. The step keeps its id and its place, number 2.
    EXPECT_TRUE(ReplaceStepPost(db, s1, *PostAsStep(db, QStringLiteral("P2"))));
    EXPECT_EQ(ListSteps(db, path)[1].postName, QStringLiteral("会计"));
    EXPECT_EQ(ListSteps(db, path)[1].number, 2);

    // Deleting the path deletes its steps with it.
    EXPECT_TRUE(DeletePath(db, path));
    // Counts the whole table, which works because no other path here has steps.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ自定义流转路径详细")).toInt(), 0);
    // Adding to a deleted path throws, so no step can be left behind without its path.
    EXPECT_THROW(AppendStep(db, path, *p1), std::exception);
}

} // namespace
