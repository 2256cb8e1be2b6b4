/*
 * Creates the tables that the household picker and the fee lookups read, as one list handed to
 * common::createTables. The rows form a chain: a building names its estate in 管理处, a room its
 * building in L_ID, a household its room in S_ID, and a fee standard its household in ZH_ID and
 * its fee item in DH. PickerTree joins down this chain as far as the household, and FeeItemEntries
 * and CurrentFeeStandard take over from ZH_ID. These links are plain columns without foreign keys,
 * so the database does not stop a row from pointing at a missing parent; the inner joins then
 * leave such a row out.
 */
#include "signreport_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace signreports {

// The property-fee data the sign-reports are about: estates, buildings,
// rooms, households and their change history, fee items, house natures, fee
// standards and the fee-standard change log. The property-fee program owns
// their rows; this program reads them and writes what an approved
// sign-report decides. (The fee ledger WYZJ has its own function.)
void CreatePropertyTables(const db::Db &db)
{
    // Column spellings are part of the contract: the queries in property.cpp name Histroy exactly
    // so, and renaming it here alone would break them. Its default of 0 makes a WYDJ row inserted
    // without the column count as current, while an explicit NULL fails the test Histroy = 0. The
    // index on (ZH_ID, Histroy, DH) covers the three equality tests of CurrentFeeStandard, and its
    // first two columns serve FeeItemEntries. It is not unique, so a household may hold two
    // current rows for one fee item, which is why those reads order by ID. The index on (S_ID, 说明)
    // likewise matches how PickerTree finds a room's current households.
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 设置管理处 ("
                       " GYD_DH VARCHAR(20) PRIMARY KEY,"
                       " GYD_Name VARCHAR(100),"
                       " 对应部门代号 VARCHAR(20),"
                       " 商用物业 SMALLINT)"),
        QStringLiteral("CREATE INDEX IX_设置管理处_部门 ON 设置管理处 (对应部门代号)"),
        QStringLiteral("CREATE TABLE 楼表 ("
                       " L_ID {ID},"
                       " 管理处 VARCHAR(20),"
                       " 地址1 VARCHAR(100), 字1 VARCHAR(20),"
                       " 地址2 VARCHAR(100), 字2 VARCHAR(20),"
                       " 地址3 VARCHAR(100), 字3 VARCHAR(20),"
                       " 地址4 VARCHAR(100), 字4 VARCHAR(20),"
                       " SC SMALLINT DEFAULT 0,"
                       " 路 VARCHAR(100), 弄 VARCHAR(20), 支弄 VARCHAR(20), 号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_楼表_管理处 ON 楼表 (管理处)"),
        QStringLiteral("CREATE TABLE 室表 ("
                       " S_ID {ID},"
                       " L_ID INTEGER,"
                       " 室 VARCHAR(20),"
                       " 字 VARCHAR(20),"
                       " 建筑面积 {DECIMAL},"
                       " 房屋性质 VARCHAR(20),"
                       " sc SMALLINT DEFAULT 0)"),
        QStringLiteral("CREATE INDEX IX_室表_楼 ON 室表 (L_ID)"),
        QStringLiteral("CREATE TABLE 业主表 ("
                       " ZH_ID {ID},"
                       " S_ID INTEGER,"
                       " 姓名 VARCHAR(100),"
                       " 说明 VARCHAR(20),"
                       " sc SMALLINT DEFAULT 0,"
                       " 联系方式 VARCHAR(100),"
                       " 工作单位 VARCHAR(200),"
                       " 身份证 VARCHAR(30),"
                       " 购房日期 {DATETIME},"
                       " 进户日期 {DATETIME},"
                       " 开始收费日期 {DATETIME},"
                       " 备注 {TEXT},"
                       " 签报文号 VARCHAR(60),"
                       " 变更日期 {DATETIME},"
                       " Czy_ID VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_业主表_室 ON 业主表 (S_ID, 说明)"),
        QStringLiteral("CREATE TABLE 业主信息变更 ("
                       " ID {ID},"
                       " ZH_ID INTEGER,"
                       " S_ID INTEGER,"
                       " 变更日期 {DATETIME},"
                       " 说明 VARCHAR(20),"
                       " 签报文号 VARCHAR(60),"
                       " 姓名 VARCHAR(100),"
                       " updatedate {DATETIME},"
                       " CZY_ID VARCHAR(20),"
                       " 联系方式 VARCHAR(100),"
                       " 工作单位 VARCHAR(200),"
                       " 身份证 VARCHAR(30),"
                       " 购房日期 {DATETIME},"
                       " 进户日期 {DATETIME},"
                       " 开始收费日期 {DATETIME},"
                       " 备注 {TEXT},"
                       " 户籍所在地 VARCHAR(200),"
                       " 交房日期 {DATETIME},"
                       " 收楼日期 {DATETIME},"
                       " 装修日期 {DATETIME},"
                       " 退户日期 {DATETIME},"
                       " 迁出备注 {TEXT},"
                       " interacted SMALLINT,"
                       " SC SMALLINT,"
                       " BG_dkf {MONEY},"
                       " BG_dqx VARCHAR(50),"
                       " BG_kfglf {MONEY},"
                       " BG_kfqx VARCHAR(50),"
                       " BG_zt VARCHAR(50),"
                       " ZH_LXDH VARCHAR(100),"
                       " BG_xzh VARCHAR(100))"),
        QStringLiteral("CREATE INDEX IX_业主信息变更_户 ON 业主信息变更 (ZH_ID)"),
        QStringLiteral("CREATE TABLE SETUPSFXM ("
                       " DH VARCHAR(20) PRIMARY KEY,"
                       " XM VARCHAR(100),"
                       " 收费类别 VARCHAR(50))"),
        QStringLiteral("CREATE TABLE FWXZK ("
                       " FWXZ_ID {ID},"
                       " FWXZ_DH VARCHAR(20),"
                       " FWXZ_XZ VARCHAR(100))"),
        QStringLiteral("CREATE TABLE WYDJ ("
                       " ID {ID},"
                       " ZH_ID INTEGER,"
                       " DH VARCHAR(20),"
                       " BZ {MONEY},"
                       " JE {MONEY},"
                       " Histroy SMALLINT DEFAULT 0,"
                       " StDate {DATETIME},"
                       " WenHao VARCHAR(60),"
                       " CZY_ID VARCHAR(20),"
                       " updatedate {DATETIME},"
                       " ZL_ID INTEGER,"
                       " interacted SMALLINT,"
                       " SC SMALLINT,"
                       " TZ_ID INTEGER,"
                       " 备注 {TEXT},"
                       " GYD VARCHAR(20),"
                       " 代扣单位 VARCHAR(100),"
                       " 类型 VARCHAR(50),"
                       " 计算方式 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_WYDJ_户 ON WYDJ (ZH_ID, Histroy, DH)"),
        QStringLiteral("CREATE TABLE WYZJ_TZ ("
                       " TZ_ID {ID},"
                       " S_ID INTEGER,"
                       " TZ_LX VARCHAR(20),"
                       " TZ_je {MONEY},"
                       " TZ_sszj {MONEY},"
                       " TZ_tzrq {DATETIME},"
                       " wenhao VARCHAR(60),"
                       " tz_sm VARCHAR(100),"
                       " tz_bzjetzs {MONEY},"
                       " tz_ssjetzs {MONEY},"
                       " czy_ID VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_WYZJ_TZ_室 ON WYZJ_TZ (S_ID, TZ_LX, TZ_ID)"),
    });
}

} // namespace signreports
