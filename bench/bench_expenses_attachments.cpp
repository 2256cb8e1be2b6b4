// Attachments and vouchers over the claims database of claims_data.h (100,000
// claims, 400,000 lines): a line's sheet with 10 records and 10 thumbnails,
// a strip whose pictures are 5 MB each, a 4000 × 3000 picture stored with its
// thumbnail, a 20 MB file stored and read back, both pickers over 5,000
// accounts and 300 categories and a 1,000-line plan, a voucher prepared and
// printed to PDF, 1,000 purchase payments, a 1024 × 768 text raster, the
// payment application filled and printed, and the file-fed 1080p document
// camera (a frame, a QR read, a four-shot merge with its PDF). The table of
// pictures holds 100,000 rows over 400,000 records. Each figure beside the
// raw query the screen runs.
#include "claims_data.h"
#include "cold_cache.h"

#include "common/db.h"
#include "common/schema.h"
#include "expenses/attachments/account_pickers.h"
#include "expenses/attachments/attachment_records.h"
#include "expenses/attachments/camera_source.h"
#include "expenses/attachments/purchase_window.h"
#include "expenses/attachments/text_raster.h"
#include "expenses/purchase_schema.h"
#include "expenses/voucher_schema.h"
#include "expenses/vouchers/payment_application.h"
#include "expenses/vouchers/voucher.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QImageWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace expenses;

namespace {

// Times the attachment, voucher, picker and camera code against one database seeded once per
// process. ready() finds or builds the demo rows and returns these shared ids. The benchmarks that
// need the database begin with NEED_FIXTURE, which skips them when it returns null; the raster and
// camera ones run without it. Setup that should not count stays before the loop, and rows written
// by a store benchmark are deleted again with the clock stopped, so the later ones meet the same
// tables.
struct Fixture {
    qint64 claim = 0, line = 0, stripRecord = 0, recordForUploads = 0;
    expenses::ClaimUser writer;
};

// Encodes a one-colour picture in memory at quality 64. A flat colour compresses to far fewer
// bytes than a photograph of the same size, so the dimensions set the decoding work while the
// stored bytes stay small.
QByteArray jpeg(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(200, 180, 120));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(64);
    w.write(img);
    return bytes;
}

// Does its work on the first call only. The returned pointer refers to static storage and stays
// valid for the rest of the process; null means that there is no database or no suitable claim.
const Fixture *ready()
{
    static std::optional<Fixture> fixture;
    static bool tried = false;
    // A separate flag from the optional, so that a failed first attempt is remembered too and the
    // setup is not tried again for each benchmark.
    if (tried)
        return fixture ? &*fixture : nullptr;
    tried = true;
    if (!claims_bench::ClaimsDatabaseReady())
        return nullptr;
    const db::Db db = db::main();
    // The inner join drops claims without lines, and MIN picks the lowest line id of the claim.
    // Ordering by claim id gives the same claim on a later run over unchanged data, which matters
    // because the seeded rows hang on this claim and line.
    Fixture f;
    // An unsubmitted claim of its writer, with its first line.
    auto row = db.queryOne(QStringLiteral("SELECT h.报销单ID, h.CzyDH, h.部门代号, MIN(m.ID) AS 明细ID FROM 报销单表 h"
                                          " INNER JOIN 报销单明细 m ON m.报销单ID = h.报销单ID WHERE h.报批日期 IS NULL AND h.作废日期 IS NULL"
                                          " GROUP BY h.报销单ID, h.CzyDH, h.部门代号 ORDER BY h.报销单ID LIMIT 1"));
    if (!row)
        return nullptr;
    f.claim = row->toLong(QStringLiteral("报销单ID"));
    f.line = row->toLong(QStringLiteral("明细ID"));
    // The user carries the claim's own CzyDH and department, so the store calls below are made in
    // the name of the person who wrote the claim.
    f.writer = {row->str(QStringLiteral("CzyDH")), QStringLiteral("员工"), row->str(QStringLiteral("部门代号")), QString(), QStringLiteral("A")};
    // This one table stands for the whole seed. When it exists, nothing in the block runs and the
    // rows of an earlier run are used again, so a change to the seed shows only on a database
    // without the table.
    if (!common::tableExists(db, QStringLiteral("凭证自定义格式"))) {
        CreateVoucherLayoutTables(db);
        CreatePurchaseTables(db);
        FillVoucherDemo(db);
        // One transaction around the whole seed spares a commit for each of the many thousand
        // single inserts.
        db.transaction([&] {
            const QByteArray thumb = jpeg({75, 56}), picture = jpeg({1024, 768});
            // A record for each of the 400,000 lines (but the line measured
            // below, which gets its own ten), and 100,000 stored pictures
            // (thumbnails only) on the first 10,000 of them.
            const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
            // The series gives i from 0 to 399999, and i + 1 is taken as the line id, 1 to 400000.
            // The measured line is left out by the bound parameter, so that its records are just
            // those inserted one by one below.
            db.exec(series.arg(399999) + QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 金额, 附件数量)"
                                                         " SELECT i + 1, '发票', 10, 1 FROM n WHERE i + 1 <> ?"),
                    {f.line});
            const qint64 firstRecord = db.scalar(QStringLiteral("SELECT MIN(ID) FROM 报销附件")).toLongLong();
            // Integer division puts ten pictures on each record: i = 0 to 9 go to firstRecord, i =
            // 99999 to firstRecord + 9999. This counts on the ids of the bulk insert being
            // consecutive. The second arg belongs to the right-hand literal only, as the series
            // has had its limit filled in already.
            db.exec(series.arg(99999) + QStringLiteral("INSERT INTO 报销附件图片 (附件ID, 后缀) SELECT %1 + i / 10, 'Jpg' FROM n")
                                            .arg(firstRecord));
            // Without a WHERE it reaches every picture row inserted so far, and the thumbnail is
            // bound once instead of 100,000 times.
            db.exec(QStringLiteral("UPDATE 报销附件图片 SET J图标 = ?"), {thumb});
            // Ten records with one picture each, full size and thumbnail, as opposed to the ten
            // pictures on a single record that follow.
            for (int i = 0; i < 10; ++i) {
                const qint64 rec = db.insert(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 金额, 附件数量) VALUES (?, '发票', 10, 1)"), {f.line});
                db.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀) VALUES (?, ?, ?, 'Jpg')"), {rec, picture, thumb});
            }
            // Inserted after the other ten records of the line, so it has the highest id. The MAX
            // query that finds stripRecord relies on this order.
            const qint64 strip = db.insert(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 金额, 附件数量) VALUES (?, '发票', 10, 1)"), {f.line});
            // Not a decodable image: the bytes only give the picture column its weight, 50 MB over
            // the strip. What can be shown of these rows is the thumbnail.
            const QByteArray big(5 * 1024 * 1024, 'x');
            for (int i = 0; i < 10; ++i)
                db.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀) VALUES (?, ?, ?, 'Jpg')"), {strip, big, thumb});
            // 5,000 accounts in 100 groups, 300 categories, a 1,000-line plan.
            for (int g = 0; g < 100; ++g) {
                // Groups are Q000 to Q099, and each gets accounts 01 to 49 under it, such as
                // Q00307 for g = 3, a = 7. That makes 100 + 100 × 49 = 5,000 accounts.
                const QString parent = QStringLiteral("Q%1").arg(g, 3, 10, QLatin1Char('0'));
                db.exec(QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称, 非预算, 预算) VALUES (?, ?, 1, 1)"), {parent, QStringLiteral("科目组%1").arg(g)});
                for (int a = 1; a < 50; ++a) {
                    const QString code = parent + QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
                    db.exec(QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称, 上级科目代号, 非预算, 预算) VALUES (?, ?, ?, 1, 1)"),
                            {code, QStringLiteral("科目%1").arg(code), parent});
                    // Spreads the accounts over numbered categories: g = 7, a = 3 gives 353 % 300
                    // = 53.
                    db.exec(QStringLiteral("INSERT INTO 科目类别对应科目 (类别, 科目代号) VALUES (?, ?)"),
                            {QStringLiteral("类别%1").arg((g * 50 + a) % 300), code});
                    // The first 20 groups also go into 类别B, 20 × 49 = 980 accounts. It is the
                    // category the claim pickers are asked for, and the plan lines below use codes
                    // from the same groups.
                    if (g < 20)
                        db.exec(QStringLiteral("INSERT INTO 科目类别对应科目 (类别, 科目代号) VALUES ('类别B', ?)"), {code});
                }
            }
            db.exec(QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 审核通过, 审核完成日期) VALUES ('BP', 'D00', '2011', 1, ?)"),
                    {QDateTime(QDate(2011, 1, 5), QTime(9, 0))});
            for (int i = 1; i <= 1000; ++i) {
                const bool total = i % 50 == 1;
                QString formula;
                if (total)
                    for (int k = i + 1; k < i + 50; ++k)
                        formula += QStringLiteral("R%1E+").arg(k);
                db.exec(QStringLiteral("INSERT INTO 预算详细 (计划编号, 序, 科目代码, 公式) VALUES ('BP', ?, ?, ?)"),
                        {i, QStringLiteral("Q%1%2").arg((i / 50) % 20, 3, 10, QLatin1Char('0')).arg(i % 50 ? i % 50 : 1, 2, 10, QLatin1Char('0')), formula});
            }
            // 1,000 purchase payments of the claim.
            const qint64 order = db.insert(QStringLiteral("INSERT INTO KC采购单 (采购单编号) VALUES ('CG-1')"));
            // Each payment needs a chain of three rows: the order line, its plan and the payment
            // itself. The id returned by one insert is the key in the next, and only the last row
            // names the claim.
            for (int i = 0; i < 1000; ++i) {
                const qint64 l = db.insert(QStringLiteral("INSERT INTO KC采购单清单 (采购单ID, 物品编号, 名称, 单位, 采购数量, 采购单价, 金额) VALUES (?, ?, '物品', '个', 2, 5, 10)"),
                                           {order, QStringLiteral("W%1").arg(i)});
                const qint64 p = db.insert(QStringLiteral("INSERT INTO KC采购付款计划 (采购单清单ID, 计划日期, 计划金额, 已付金额) VALUES (?, ?, 10, 10)"),
                                           {l, QDate(2011, 2, 1)});
                db.exec(QStringLiteral("INSERT INTO KC采购付款记录 (计划ID, 报销单ID, 金额, 付款日期) VALUES (?, ?, 10, ?)"), {p, f.claim, QDate(2011, 2, 2)});
            }
        });
    }
    // Looked up outside the seeding block, since the rows may come from an earlier run whose ids
    // this process has not seen.
    f.stripRecord = db.scalar(QStringLiteral("SELECT MAX(ID) FROM 报销附件 WHERE 报销单明细ID = ?"), {f.line}).toLongLong();
    // The lowest id is the first of the ten one-picture records, so uploads land there and leave
    // the 5 MB strip as it is.
    f.recordForUploads = db.scalar(QStringLiteral("SELECT MIN(ID) FROM 报销附件 WHERE 报销单明细ID = ?"), {f.line}).toLongLong();
    fixture = f;
    return &*fixture;
}

// Expands to several statements and a return, so it must stand directly in the benchmark's body,
// before the loop, where a parameter named state is in scope. It leaves f declared for the code
// after it.
#define NEED_FIXTURE                                   \
    const Fixture *f = ready();                        \
    if (!f) {                                          \
        state.SkipWithError("no database");            \
        return;                                        \
    }

// Loads the records of the line, then the pictures of each. The first record's pictures are read
// twice in a pass, once by themselves and once in the loop. first() needs a non-empty list, which
// the seeded records provide.
void BM_SheetOfALine_10Records10Thumbnails(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state)) {
        const auto records = attachments::LoadAttachmentRecords(db::main(), f->line);
        const auto strip = attachments::LoadStoredAttachments(db::main(), records.first().id);
        int n = 0;
        for (const auto &r : records)
            n += attachments::LoadStoredAttachments(db::main(), r.id).size();
        benchmark::DoNotOptimize(n + strip.size());
    }
}
BENCHMARK(BM_SheetOfALine_10Records10Thumbnails)->Unit(benchmark::kMillisecond);

// The floor for the figure above: one query for the records and one for each record's pictures.
// J图片 is left out of the column list, so the full pictures are not fetched.
void BM_SheetOfALine_RawQueries(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state)) {
        const db::Rows rows = db::main().query(QStringLiteral("SELECT * FROM 报销附件 WHERE 报销单明细ID = ?"), {f->line});
        int n = 0;
        for (const auto &r : rows)
            n += db::main().query(QStringLiteral("SELECT ID, J图标, 后缀 FROM 报销附件图片 WHERE 附件ID = ?"), {r.value(QStringLiteral("ID"))}).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SheetOfALine_RawQueries)->Unit(benchmark::kMillisecond);

// The time shows whether loading a strip depends on the size of the full pictures: reading J图片
// would move 50 MB on each pass, the thumbnails only a few kilobytes.
void BM_StripOf5MBPictures(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(attachments::LoadStoredAttachments(db::main(), f->stripRecord).size());
}
BENCHMARK(BM_StripOf5MBPictures)->Unit(benchmark::kMillisecond);

void BM_StorePicture4000x3000(benchmark::State &state)
{
    NEED_FIXTURE
    QImage source;
    // Encoding and decoding the source happen once before the loop, so the time begins with a
    // picture already in memory.
    source.loadFromData(jpeg({4000, 3000}), "JPEG");
    for (auto _ : Runs(state)) {
        const auto r = attachments::StorePicture(db::main(), f->line, f->recordForUploads, source, f->writer);
        // A refused store would return early and look fast, so the benchmark ends with an error
        // instead of reporting it.
        if (!r.ok) {
            state.SkipWithError("refused");
            return;
        }
        // The new row is deleted with the clock stopped. Without this the record would gain a
        // picture on every pass and later figures would depend on the number of iterations.
        state.PauseTiming();
        db::main().exec(QStringLiteral("DELETE FROM 报销附件图片 WHERE ID = ?"), {r.id});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StorePicture4000x3000)->Unit(benchmark::kMillisecond);

void BM_File20MBStoredAndReadBack(benchmark::State &state)
{
    NEED_FIXTURE
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.pdf"));
    {
        // The inner scope closes the file, which writes out what is still buffered, before the
        // store call opens the same path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(20 * 1024 * 1024, 'p'));
    }
    // Set before the loop, so that both the store and the read back run with the temporary folder
    // in this variable.
    qputenv("TAVRIN_DATA_DIR", dir.path().toUtf8());
    for (auto _ : Runs(state)) {
        const auto r = attachments::StoreDocumentFile(db::main(), f->line, f->recordForUploads, path, f->writer);
        QString message;
        const QString copy = attachments::WriteStoredAttachmentCopy(db::main(), r.id, &message);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        db::main().exec(QStringLiteral("DELETE FROM 报销附件图片 WHERE ID = ?"), {r.id});
        state.ResumeTiming();
    }
    // Each pass counts the 20 MB twice, once going in and once coming out, so the rate is over 40
    // MB an iteration.
    state.SetBytesProcessed(state.iterations() * 2 * 20 * 1024 * 1024);
}
BENCHMARK(BM_File20MBStoredAndReadBack)->Unit(benchmark::kMillisecond);

// Department and year are empty here, as no plan is involved: the choice is made by the non-budget
// kind and 类别B alone.
void BM_ClaimPickerNonBudget5000Accounts(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(attachments::BuildClaimPickerTree(db::main(), {}, {}, QStringLiteral("非预算"), QStringLiteral("类别B")).size());
}
BENCHMARK(BM_ClaimPickerNonBudget5000Accounts)->Unit(benchmark::kMillisecond);

// D00 and 2011 are the department and year of the seeded plan BP. Other values would not match
// that plan and would measure something else.
void BM_ClaimPickerBudgetPlanOf1000Lines(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(
            attachments::BuildClaimPickerTree(db::main(), QStringLiteral("D00"), QStringLiteral("2011"), QStringLiteral("预算"), QStringLiteral("类别B")).size());
}
BENCHMARK(BM_ClaimPickerBudgetPlanOf1000Lines)->Unit(benchmark::kMillisecond);

void BM_GeneralPicker5000Accounts(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(attachments::BuildGeneralPickerTree(db::main(), QStringLiteral("D00"), QStringLiteral("分摊单"),
                                                                     QStringLiteral("预算"), QString()).size());
}
BENCHMARK(BM_GeneralPicker5000Accounts)->Unit(benchmark::kMillisecond);

// Sorting by length first puts every four-character group before the six-character accounts under
// it: Q099 comes before Q00001, which a plain sort by code would not do. A tree can then be built
// in one pass, with each parent met before its children.
void BM_GeneralPicker_RawQuery(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(db::main().query(QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 WHERE 预算 = 1"
                                                                 " ORDER BY length(科目代号), 科目代号")).size());
}
BENCHMARK(BM_GeneralPicker_RawQuery)->Unit(benchmark::kMillisecond);

// Layout and surface are made anew inside the loop, so loading the layout counts as well as
// filling it from the claim.
void BM_VoucherPrepareAndFill(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state)) {
        vouchers::VoucherLayout layout;
        vouchers::VoucherSurface s;
        QString message;
        vouchers::LoadVoucherLayout(db::main(), layout, &message);
        vouchers::FillClaimVoucher(db::main(), layout, f->claim, QStringLiteral("报销单"), s, &message);
        benchmark::DoNotOptimize(s.texts.size());
    }
}
BENCHMARK(BM_VoucherPrepareAndFill)->Unit(benchmark::kMillisecond);

// Loading and filling are done once before the loop, so only the printing is timed.
void BM_VoucherToPdf(benchmark::State &state)
{
    NEED_FIXTURE
    vouchers::VoucherLayout layout;
    vouchers::VoucherSurface s;
    QString message;
    vouchers::LoadVoucherLayout(db::main(), layout, &message);
    vouchers::FillClaimVoucher(db::main(), layout, f->claim, QStringLiteral("报销单"), s, &message);
    QTemporaryDir dir;
    for (auto _ : Runs(state)) {
        // A new printer for each pass, so each one writes a complete document, over the same file
        // name.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("v.pdf")));
        vouchers::PrintVoucher(s, printer, &message);
    }
}
BENCHMARK(BM_VoucherToPdf)->Unit(benchmark::kMillisecond);

void BM_PurchasePayments1000(benchmark::State &state)
{
    NEED_FIXTURE
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(attachments::LoadPurchasePayments(db::main(), f->claim).rows.size());
}
BENCHMARK(BM_PurchasePayments1000)->Unit(benchmark::kMillisecond);

// The payments are loaded once outside the loop, which keeps the query out of the export's time.
void BM_PurchasePaymentsExport1000(benchmark::State &state)
{
    NEED_FIXTURE
    const auto payments = attachments::LoadPurchasePayments(db::main(), f->claim);
    QTemporaryDir dir;
    for (auto _ : Runs(state)) {
        QString error;
        // Each export starts without a file of that name. The removal is inside the timed part.
        QFile::remove(dir.filePath(QStringLiteral("p.xlsx")));
        attachments::ExportPurchasePayments(payments, dir.filePath(QStringLiteral("p.xlsx")), QDate(2011, 3, 1), &error);
    }
}
BENCHMARK(BM_PurchasePaymentsExport1000)->Unit(benchmark::kMillisecond);

// Needs no database. The picture is encoded once and only the decoding is timed; its colours
// change from pixel to pixel, so it is not one flat area.
void BM_TextRaster1024x768(benchmark::State &state)
{
    QImage picture(1024, 768, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QString text = attachments::EncodeTextRaster(picture);
    for (auto _ : Runs(state)) {
        QString reason;
        benchmark::DoNotOptimize(attachments::DecodeTextRaster(text, &reason).width());
    }
}
BENCHMARK(BM_TextRaster1024x768)->Unit(benchmark::kMillisecond);

// Unlike the voucher's PDF figure, the filling from the database is inside the loop, so query and
// printing count together.
void BM_PaymentApplicationFillAndPdf(benchmark::State &state)
{
    NEED_FIXTURE
    QTemporaryDir dir;
    for (auto _ : Runs(state)) {
        vouchers::PaymentApplicationPage page;
        QString message;
        vouchers::FillPaymentApplication(db::main(), f->claim, page, &message);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("a.pdf")));
        vouchers::PrintPaymentApplication(page, printer, &message);
    }
}
BENCHMARK(BM_PaymentApplicationFillAndPdf)->Unit(benchmark::kMillisecond);

// The file-fed camera: four 1080p pages, the second with a QR code.
struct CameraFrames {
    // Members are destroyed after the destructor's body has run, so the variable is cleared before
    // the folder it names is removed.
    QTemporaryDir dir;
    CameraFrames()
    {
        for (int i = 0; i < 4; ++i) {
            QImage frame(1920, 1080, QImage::Format_RGB32);
            frame.fill(QColor(60, 60, 64));
            QPainter p(&frame);
            p.fillRect(QRect(560, 40, 800, 1000), QColor(245, 243, 236));
            // The bar gets shorter with each frame, 500, 450, 400 and 350 pixels, so the four
            // shots differ.
            p.fillRect(QRect(620, 120, 500 - i * 50, 24), Qt::black);
            p.end();
            frame.save(dir.filePath(QStringLiteral("f%1.jpg").arg(i)), "JPEG", 90);
        }
        // Set last, when all four frames are on disk. An object of this type has to exist before
        // MakeCameraSource is called and outlive the source, as the benchmarks below do by
        // declaring it first.
        qputenv("TAVRIN_CAMERA_FOLDER", dir.path().toUtf8());
    }
    ~CameraFrames() { qunsetenv("TAVRIN_CAMERA_FOLDER"); }
};

void BM_CameraFrame1080p(benchmark::State &state)
{
    CameraFrames frames;
    auto source = attachments::MakeCameraSource();
    source->start(0, 0);
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(source->frame().width());
}
BENCHMARK(BM_CameraFrame1080p)->Unit(benchmark::kMillisecond);

void BM_CameraQrRead1080p(benchmark::State &state)
{
    // A 1080p shot of a page holding a QR code made by the code writer.
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(
        std::string("CLAIM 2011-D0-1 LINE 1"), 360, 360);
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(QColor(240, 240, 235));
    // The code covers columns 1200 to 1559 and rows 500 to 859 for a 360-pixel matrix, well inside
    // the frame. A larger matrix or offset has to stay within 1920 × 1080.
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            frame.setPixel(1200 + x, 500 + y, m.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // Checked once before the loop, because a failed read also returns and its time would pass for
    // that of a successful one.
    if (attachments::ReadQrCode(frame).isEmpty()) {
        state.SkipWithError("code not read");
        return;
    }
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(attachments::ReadQrCode(frame).size());
}
BENCHMARK(BM_CameraQrRead1080p)->Unit(benchmark::kMillisecond);

void BM_CameraFourShotMergeWithPdf(benchmark::State &state)
{
    CameraFrames frames;
    auto source = attachments::MakeCameraSource();
    source->start(0, 0);
    QTemporaryDir out;
    for (auto _ : Runs(state)) {
        // The shots are saved and then loaded again from disk for merging, so JPEG encoding and
        // decoding are part of the time. The file names repeat, and each pass overwrites the last
        // one's files.
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            const QString path = out.filePath(QStringLiteral("sample%1.jpg").arg(i));
            source->frame().save(path, "JPEG");
            files << path;
        }
        // Two pairs are merged first, then the two results with the flag turned over, giving one
        // picture of all four shots. The PDF is made from the four separate files, not from the
        // merged picture.
        const QImage top = attachments::MergePair(QImage(files[0]), QImage(files[1]), false);
        const QImage bottom = attachments::MergePair(QImage(files[2]), QImage(files[3]), false);
        attachments::MergePair(top, bottom, true).save(out.filePath(QStringLiteral("merge.jpg")), "JPEG");
        attachments::WriteShotsPdf(out.filePath(QStringLiteral("output.pdf")), files);
    }
}
BENCHMARK(BM_CameraFourShotMergeWithPdf)->Unit(benchmark::kMillisecond);

} // namespace
