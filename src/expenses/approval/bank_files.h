// The cashier's files for the bank, written from a confirmed payment slip:
// the cash batch file (transfers to the claimants' bank cards), the
// online-banking batch file (transfers to the payees' accounts) and the
// cheque issuing list. Text in code page 936 with CR LF line ends, in a
// folder of the user's own, readable by the owner only. A file is never
// half written and never replaces another.
#pragma once

#include "expenses/claim_types.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace expenses::approval {

// The installation's bank codes (section "BankFiles" of the program
// settings, each defaulting to the value shown).
struct BankFileSettings {
    QString branchName = QStringLiteral("浦东支行");    // key BranchName: the cash file's fifth field
    QString businessCode = QStringLiteral("GRHH00310"); // key BusinessCode: the cash file's last field
    QString bankCode = QStringLiteral("310000000");     // key BankCode: the online-banking file's fourth field

    static BankFileSettings fromProgramSettings();
};

// One line of a file and the claim it speaks for ("" for the head lines).
struct BankFileLine {
    QString text;
    QString claimNo;
};

struct BankFile {
    QString prefix; // "现金_", "支票_", "转账_"
    QList<BankFileLine> lines;
    int entries = 0; // the lines that pay someone (head lines and rules not counted)
};

// The slip's lines that find their claim (by voucher number, or for a claim
// paid before it had one, by the slip and the payee fields), summed per card,
// name, bank, organisation and paying department account:
// amount|account|card|name|branch|business code. A missing account is
// twenty asterisks, a missing card number nineteen.
BankFile CashBatchFile(const db::Db &db, const QString &slipNo, const BankFileSettings &settings);

// As the cash file, grouped by the paying department too:
// 001|department|account|bank code|payee account|payee||payee bank|||0|fen|01|********
// with the first field counting the lines.
BankFile TransferBatchFile(const db::Db &db, const QString &slipNo, const BankFileSettings &settings);

// The cheque issuing list in fixed positions (a Chinese character takes two
// positions): the title, the slip number at position 80, rules of 125 "-",
// one line per slip line with the organisation at 1, the purpose at 50 and
// the amount right-aligned in 20 positions from 100. Text reaching the next
// item's position moves that item to a new line.
BankFile ChequeList(const db::Db &db, const QString &slipNo);

// Text of a line padded to fixed positions, counted as code page 936 bytes.
class FixedLine {
public:
    // Starts the next item at `position` (from 1), on a new line when the
    // text written so far reaches it.
    FixedLine &at(int position);
    FixedLine &text(const QString &t);
    // `t` right-aligned in `width` positions.
    FixedLine &right(const QString &t, int width);
    // The finished lines (one, or more where an item had to move down).
    QStringList lines() const;

    static int positions(const QString &t);

private:
    QStringList m_done;
    QString m_line;
    int m_used = 0;
};

// "现金_" + date + time of day as "yyyyMMddHHmmss" + ".TXT".
QString BankFileName(const QString &prefix, const QDate &date, const QTime &time);

struct BankFileResult {
    QString path;   // the file written; empty when refused
    Notice refusal; // why nothing was written
};

// Writes the file into `folder` under BankFileName (with "_2", "_3", … before
// the extension when that name is taken). Refuses, writing nothing, when no
// line pays anyone, when a line holds a character outside code page
// 936 (the message names its claim) or the file cannot be written.
BankFileResult WriteBankFile(const BankFile &file, const QString &folder, const QDate &date, const QTime &time);

} // namespace expenses::approval
