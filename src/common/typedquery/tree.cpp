// The server's text form of a query tree, read as the server reads it back:
// tokens split at blanks, tabs, line feeds and brackets, a backslash taking
// the next byte into the token; '{' opens a node (its kind, then ":field
// value" pairs), '(' a list ("(o 1 2)" a list of ids, "(b 1 2)" a set of
// column numbers), "<>" nothing. A name is one token whatever it holds, and
// always the value of the field before it, so a name can never read as a
// field of its own.
#include "parts.h"

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace db::typed {

namespace {

enum class Kind : char { None, Function, Operator, Type, Relation, Family, Class, Collation };

// The fields whose value is an object's id (or a list of ids), by the name
// the server writes: every such field of the nodes a query, a view's or a
// policy's query, or a stored expression is made of.
struct IdField {
    const char *name;
    Kind kind;
};
constexpr IdField IdFields[] = {
    // Calls: functions, casts, operators' functions, aggregates, window
    // functions, a window's range tests, a table sample's method.
    {"funcid", Kind::Function}, {"opfuncid", Kind::Function}, {"hashfuncid", Kind::Function}, {"negfuncid", Kind::Function},
    {"aggfnoid", Kind::Function}, {"winfnoid", Kind::Function}, {"startInRangeFunc", Kind::Function},
    {"endInRangeFunc", Kind::Function}, {"tsmhandler", Kind::Function},
    // Operators: expressions, row comparisons, sorting and grouping, a
    // recursive query's cycle mark.
    {"opno", Kind::Operator}, {"opnos", Kind::Operator}, {"eqop", Kind::Operator}, {"sortop", Kind::Operator},
    {"cycle_mark_neop", Kind::Operator}, {"opfamilies", Kind::Family}, {"inferopclass", Kind::Class},
    // Types: of values, results, conversions, columns.
    {"vartype", Kind::Type}, {"consttype", Kind::Type}, {"paramtype", Kind::Type}, {"aggtype", Kind::Type},
    {"aggtranstype", Kind::Type}, {"aggargtypes", Kind::Type}, {"wintype", Kind::Type}, {"funcresulttype", Kind::Type},
    {"opresulttype", Kind::Type}, {"resulttype", Kind::Type}, {"minmaxtype", Kind::Type}, {"casetype", Kind::Type},
    {"coalescetype", Kind::Type}, {"array_typeid", Kind::Type}, {"element_typeid", Kind::Type}, {"row_typeid", Kind::Type},
    {"typeId", Kind::Type}, {"typid", Kind::Type}, {"refcontainertype", Kind::Type}, {"refelemtype", Kind::Type},
    {"refrestype", Kind::Type}, {"coltypes", Kind::Type}, {"funccoltypes", Kind::Type}, {"colTypes", Kind::Type},
    {"ctecoltypes", Kind::Type}, {"cycle_mark_type", Kind::Type}, {"msftype", Kind::Type},
    // Collations: of values, of the inputs a call compares with, of
    // columns, of a window's range and a cycle mark.
    {"varcollid", Kind::Collation}, {"constcollid", Kind::Collation}, {"paramcollid", Kind::Collation},
    {"aggcollid", Kind::Collation}, {"wincollid", Kind::Collation}, {"refcollid", Kind::Collation},
    {"funccollid", Kind::Collation}, {"opcollid", Kind::Collation}, {"resultcollid", Kind::Collation},
    {"inputcollid", Kind::Collation}, {"inputcollids", Kind::Collation}, {"collOid", Kind::Collation},
    {"collation", Kind::Collation}, {"casecollid", Kind::Collation}, {"array_collid", Kind::Collation},
    {"coalescecollid", Kind::Collation}, {"minmaxcollid", Kind::Collation}, {"infercollid", Kind::Collation},
    {"inRangeColl", Kind::Collation}, {"cycle_mark_collation", Kind::Collation}, {"colCollations", Kind::Collation},
    {"colcollations", Kind::Collation}, {"funccolcollations", Kind::Collation}, {"ctecolcollations", Kind::Collation},
    // Relations read, where a column comes from, a sequence's next value.
    {"relid", Kind::Relation}, {"resorigtbl", Kind::Relation}, {"seqid", Kind::Relation},
};

// Every other field those nodes have, each read as what it is: numbers,
// flags, kinds, names, lists of numbers, nodes and lists of nodes; the
// role a relation is read as (checkAsUser) and the constraints a grouping
// relies on (constraintDeps, constraint) name no code. Then fields of later
// servers whose names read like an id's but that hold a kind.
constexpr const char *PlainFields[] = {
    // A query.
    "commandType", "querySource", "queryId", "canSetTag", "utilityStmt", "resultRelation", "hasAggs", "hasWindowFuncs",
    "hasTargetSRFs", "hasSubLinks", "hasDistinctOn", "hasRecursive", "hasModifyingCTE", "hasForUpdate", "hasRowSecurity",
    "isReturn", "cteList", "rtable", "jointree", "mergeActionList", "mergeUseOuterJoin", "targetList", "override",
    "onConflict", "returningList", "groupClause", "groupDistinct", "groupingSets", "havingQual", "windowClause",
    "distinctClause", "sortClause", "limitOffset", "limitCount", "limitOption", "rowMarks", "setOperations",
    "constraintDeps", "withCheckOptions", "stmt_location", "stmt_len",
    // What it reads: relations, subqueries, joins, functions, table
    // functions, values, common table expressions.
    "rtekind", "relkind", "rellockmode", "tablesample", "subquery", "security_barrier", "jointype", "joinmergedcols",
    "joinaliasvars", "joinleftcols", "joinrightcols", "join_using_alias", "functions", "funcordinality", "tablefunc",
    "values_lists", "ctename", "ctelevelsup", "self_reference", "coltypmods", "enrname", "enrtuples", "alias", "eref",
    "lateral", "inh", "inFromCl", "requiredPerms", "checkAsUser", "selectedCols", "insertedCols", "updatedCols",
    "extraUpdatedCols", "securityQuals", "funcexpr", "funccolcount", "funccolnames", "funccoltypmods", "funcparams",
    "args", "repeatable", "aliasname", "colnames", "ns_uris", "ns_names", "docexpr", "rowexpr", "colexprs",
    "coldefexprs", "notnulls", "ordinalitycol", "rtindex", "isNatural", "larg", "rarg", "usingClause", "quals",
    "fromlist",
    // Sorting, grouping, windows, row locks, set operations, checks.
    "tleSortGroupRef", "nulls_first", "hashable", "kind", "content", "name", "refname", "partitionClause",
    "orderClause", "frameOptions", "startOffset", "endOffset", "runCondition", "inRangeAsc", "inRangeNullsFirst",
    "winref", "copiedOrder", "rti", "strength", "waitPolicy", "pushedDown", "op", "all", "colTypmods", "groupClauses",
    "relname", "polname", "qual", "cascaded",
    // Common table expressions, their SEARCH and CYCLE clauses.
    "aliascolnames", "ctematerialized", "ctequery", "search_clause", "cycle_clause", "cterecursive", "cterefcount",
    "ctecolnames", "ctecoltypmods", "search_col_list", "search_breadth_first", "search_seq_column", "cycle_col_list",
    "cycle_mark_column", "cycle_mark_value", "cycle_mark_default", "cycle_path_column", "cycle_mark_typmod",
    // Expressions.
    "location", "varno", "varattno", "vartypmod", "varlevelsup", "varnosyn", "varattnosyn", "consttypmod", "constlen",
    "constvalue", "constisnull", "constbyval", "paramkind", "paramid", "paramtypmod", "aggdirectargs", "aggorder",
    "aggdistinct", "aggfilter", "aggstar", "aggvariadic", "aggkind", "agglevelsup", "aggsplit", "aggno", "aggtransno",
    "refs", "cols", "winstar", "winagg", "reftypmod", "refupperindexpr", "reflowerindexpr", "refexpr", "refassgnexpr",
    "funcretset", "funcvariadic", "funcformat", "arg", "argnumber", "opretset", "useOr", "boolop", "subLinkType",
    "subLinkId", "testexpr", "operName", "subselect", "fieldnum", "resulttypmod", "newvals", "fieldnums",
    "relabelformat", "coerceformat", "elemexpr", "convertformat", "defresult", "expr", "result", "typeMod", "elements",
    "multidims", "row_format", "rctype", "largs", "rargs", "typmod", "named_args", "arg_names", "xmloption",
    "nulltesttype", "argisrow", "booltesttype", "coercionformat", "cvarno", "cursor_name", "cursor_param", "resno",
    "resname", "ressortgroupref", "resorigcol", "resjunk",
    // What a query that writes would hold (empty in a SELECT).
    "action", "arbiterElems", "arbiterWhere", "constraint", "onConflictSet", "onConflictWhere", "exclRelIndex",
    "exclRelTlist", "matched", "updateColnos",
    // Partition bounds.
    "strategy", "is_default", "modulus", "remainder", "listdatums", "lowerdatums", "upperdatums", "value",
    // Kinds of later servers.
    "format_type", "item_type", "btype", "varreturningtype", "returning_type", "wrapper", "json_type", "coltype",
    "onError", "onEmpty", "unique_type", "type",
};

// The nodes a stored query or expression is made of.
constexpr const char *KnownNodes[] = {
    "QUERY", "RANGETBLENTRY", "RTEPERMISSIONINFO", "RANGETBLFUNCTION", "TABLESAMPLECLAUSE", "WITHCHECKOPTION",
    "SORTGROUPCLAUSE", "GROUPINGSET", "WINDOWCLAUSE", "ROWMARKCLAUSE", "COMMONTABLEEXPR", "CTESEARCHCLAUSE",
    "CTECYCLECLAUSE", "SETOPERATIONSTMT", "ALIAS", "TABLEFUNC", "VAR", "CONST", "PARAM", "AGGREF", "GROUPINGFUNC",
    "WINDOWFUNC", "SUBSCRIPTINGREF", "FUNCEXPR", "NAMEDARGEXPR", "OPEXPR", "DISTINCTEXPR", "NULLIFEXPR",
    "SCALARARRAYOPEXPR", "BOOLEXPR", "SUBLINK", "FIELDSELECT", "FIELDSTORE", "RELABELTYPE", "COERCEVIAIO",
    "ARRAYCOERCEEXPR", "CONVERTROWTYPEEXPR", "COLLATEEXPR", "CASEEXPR", "CASEWHEN", "CASETESTEXPR", "ARRAYEXPR",
    "ROWEXPR", "ROWCOMPAREEXPR", "COALESCEEXPR", "MINMAXEXPR", "SQLVALUEFUNCTION", "XMLEXPR", "NULLTEST", "BOOLEANTEST",
    "COERCETODOMAIN", "COERCETODOMAINVALUE", "SETTODEFAULT", "CURRENTOFEXPR", "NEXTVALUEEXPR", "INFERENCEELEM",
    "TARGETENTRY", "RANGETBLREF", "JOINEXPR", "FROMEXPR", "ONCONFLICTEXPR", "PARTITIONBOUNDSPEC", "PARTITIONRANGEDATUM",
    "JSONFORMAT", "JSONRETURNING", "JSONVALUEEXPR", "JSONCONSTRUCTOREXPR", "JSONISPREDICATE", "JSONEXPR", "JSONBEHAVIOR",
    "JSONTABLEPATH", "JSONTABLEPATHSCAN", "JSONTABLESIBLINGJOIN", "MERGESUPPORTFUNC", "RETURNINGEXPR",
};

// The server's own functions whose bodies it reads as text as they run,
// converting one of their arguments (of any type) to text: the conversion
// it then looks up is one the tree does not hold. By id, and the argument's
// place.
struct TextBody {
    quint32 function;
    int argument;
};
constexpr TextBody TextBodies[] = {
    {1285, 0}, // quote_literal(anyelement)
    {1290, 0}, // quote_nullable(anyelement)
    {2003, 1}, // textanycat(text, anynonarray), the || of a text and a value
    {2004, 0}, // anytextcat(anynonarray, text)
};

// How a field name ends when it may hold an object's id: a field the runner
// does not know (of a later server) that ends so makes the tree unreadable.
constexpr const char *IdEndings[] = {"type", "types", "typid", "typeid", "oid", "oids", "func", "funcid", "fnoid",
                                     "opno", "opnos", "eqop", "sortop", "neop", "opfamily", "opfamilies", "opclass",
                                     "relid", "handler", "coll", "collid", "collids", "collation", "collations"};

bool equals(QByteArrayView a, QByteArrayView b) { return a == b; }

// The nodes and fields the reader tells apart, beyond what the tables say of
// every one.
enum class TreeNode : char {
    Other, SqlValueFunction, XmlExpr, CoerceViaIo, ArrayCoerceExpr, FuncExpr, Const, RangeTblFunction, TableFunc, JsonReturning,
    // What the type of a value is read from, beyond a field of its own: a
    // conversion of the server's (RelabelType); the value a node takes
    // (a target entry's, a query's first column, a collation's or a named
    // argument's); a subquery's, by its kind; a truth value; a number.
    RelabelType, TargetEntry, Query, PassArg, SubLink, Truth, Integer, OpExpr
};
enum class FieldTag : char {
    Other, Type, ResultType, FuncResultType, ConstType, FuncColTypes, ColTypes, Typid, Op, XmlOption, ConstValue,
    // The fields whose value is the value a node takes (the first of a
    // list), a call's id and form, a subquery's kind.
    Arg, Args, Expr, Subselect, TargetList, FuncId, FuncFormat, SubLinkType
};

struct FieldInfo {
    Kind kind = Kind::None;
    FieldTag tag = FieldTag::Other;
    bool plain = false; // one of PlainFields
    bool result = false; // the type of the value the node gives
};

// The fields that hold the type of the value their node gives.
constexpr const char *ResultTypeFields[] = {
    "vartype", "consttype", "paramtype", "aggtype", "wintype", "refrestype", "funcresulttype", "opresulttype", "resulttype",
    "casetype", "array_typeid", "row_typeid", "coalescetype", "minmaxtype", "typeId"};

// A field as read: its name, and what the tables say of it (null for a
// field the runner does not know).
struct TreeField {
    QByteArrayView name;
    const FieldInfo *info = nullptr;
    bool isEmpty() const { return name.isEmpty(); }
    FieldTag tag() const { return info ? info->tag : FieldTag::Other; }
};

// The tables by name, made once: every token is looked up in one step.
struct TreeNames {
    QHash<QByteArrayView, FieldInfo> fields;
    QHash<QByteArrayView, TreeNode> nodes;
    TreeNames()
    {
        fields.reserve(qsizetype(std::size(IdFields) + std::size(PlainFields)));
        for (const IdField &f : IdFields)
            fields.insert(QByteArrayView(f.name), FieldInfo{f.kind, FieldTag::Other, false});
        for (const char *plain : PlainFields)
            fields.insert(QByteArrayView(plain), FieldInfo{Kind::None, FieldTag::Other, true});
        const std::pair<const char *, FieldTag> tags[] = {
            {"type", FieldTag::Type}, {"resulttype", FieldTag::ResultType}, {"funcresulttype", FieldTag::FuncResultType},
            {"consttype", FieldTag::ConstType}, {"funccoltypes", FieldTag::FuncColTypes}, {"coltypes", FieldTag::ColTypes},
            {"typid", FieldTag::Typid}, {"op", FieldTag::Op}, {"xmloption", FieldTag::XmlOption},
            {"constvalue", FieldTag::ConstValue}, {"arg", FieldTag::Arg}, {"args", FieldTag::Args}, {"expr", FieldTag::Expr},
            {"subselect", FieldTag::Subselect}, {"targetList", FieldTag::TargetList}, {"funcid", FieldTag::FuncId},
            {"opfuncid", FieldTag::FuncId}, {"funcformat", FieldTag::FuncFormat}, {"subLinkType", FieldTag::SubLinkType}};
        for (const auto &[name, tag] : tags) {
            Q_ASSERT(fields.contains(QByteArrayView(name)));
            fields[QByteArrayView(name)].tag = tag;
        }
        for (const char *name : ResultTypeFields) {
            Q_ASSERT(fields.contains(QByteArrayView(name)));
            fields[QByteArrayView(name)].result = true;
        }
        nodes.reserve(qsizetype(std::size(KnownNodes)));
        for (const char *node : KnownNodes)
            nodes.insert(QByteArrayView(node), TreeNode::Other);
        const std::pair<const char *, TreeNode> special[] = {
            {"SQLVALUEFUNCTION", TreeNode::SqlValueFunction}, {"XMLEXPR", TreeNode::XmlExpr},
            {"COERCEVIAIO", TreeNode::CoerceViaIo}, {"ARRAYCOERCEEXPR", TreeNode::ArrayCoerceExpr},
            {"FUNCEXPR", TreeNode::FuncExpr}, {"CONST", TreeNode::Const}, {"RANGETBLFUNCTION", TreeNode::RangeTblFunction},
            {"TABLEFUNC", TreeNode::TableFunc}, {"JSONRETURNING", TreeNode::JsonReturning}, {"RELABELTYPE", TreeNode::RelabelType},
            {"TARGETENTRY", TreeNode::TargetEntry}, {"QUERY", TreeNode::Query}, {"COLLATEEXPR", TreeNode::PassArg},
            {"NAMEDARGEXPR", TreeNode::PassArg}, {"SUBLINK", TreeNode::SubLink}, {"BOOLEXPR", TreeNode::Truth},
            {"SCALARARRAYOPEXPR", TreeNode::Truth}, {"NULLTEST", TreeNode::Truth}, {"BOOLEANTEST", TreeNode::Truth},
            {"ROWCOMPAREEXPR", TreeNode::Truth}, {"CURRENTOFEXPR", TreeNode::Truth}, {"GROUPINGFUNC", TreeNode::Integer},
            {"OPEXPR", TreeNode::OpExpr}};
        for (const auto &[name, node] : special) {
            Q_ASSERT(nodes.contains(QByteArrayView(name)));
            nodes[QByteArrayView(name)] = node;
        }
    }
};

const TreeNames &treeNames()
{
    static const TreeNames n;
    return n;
}

TreeField fieldNamed(QByteArrayView name)
{
    const auto &fields = treeNames().fields;
    const auto it = fields.constFind(name);
    return {name, it == fields.cend() ? nullptr : &*it};
}

// The node of a known kind; nullopt for a kind the runner does not know.
std::optional<TreeNode> knownNode(QByteArrayView tag)
{
    const auto &nodes = treeNames().nodes;
    const auto it = nodes.constFind(tag);
    return it == nodes.cend() ? std::nullopt : std::optional<TreeNode>(*it);
}

Kind idKind(TreeNode node, const TreeField &field)
{
    // "type" is a result type in these two and a kind elsewhere.
    if (field.tag() == FieldTag::Type)
        return node == TreeNode::SqlValueFunction || node == TreeNode::XmlExpr ? Kind::Type : Kind::None;
    return field.info ? field.info->kind : Kind::None;
}

// Whether `s` ends in `end` (lower case), letter case aside.
bool endsWithFolded(QByteArrayView s, QByteArrayView end)
{
    if (s.size() < end.size())
        return false;
    const QByteArrayView tail = s.last(end.size());
    for (qsizetype i = 0; i < end.size(); ++i) {
        const char c = tail[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != end[i])
            return false;
    }
    return true;
}

// Whether a field the runner does not know may hold an object's id.
bool looksLikeId(const TreeField &field)
{
    if (field.info && field.info->plain)
        return false;
    return std::any_of(std::begin(IdEndings), std::end(IdEndings),
                       [&](const char *end) { return endsWithFolded(field.name, QByteArrayView(end)); });
}

// Whether a type field of a node is the type of a value made there out of
// another: a conversion's result, a literal, a column definition list's or
// a table function's columns, a function's result (but an xml value or
// array a function builds, as xmlcomment does: the functions that parse
// are refused by name), a result a JSON form converts to.
bool makesValue(TreeNode node, const TreeField &field, quint32 id)
{
    switch (field.tag()) {
    case FieldTag::ResultType: return node == TreeNode::CoerceViaIo || node == TreeNode::ArrayCoerceExpr;
    case FieldTag::FuncResultType: return node == TreeNode::FuncExpr && id != 142 && id != 143;
    case FieldTag::ConstType: return node == TreeNode::Const;
    case FieldTag::FuncColTypes: return node == TreeNode::RangeTblFunction;
    case FieldTag::ColTypes: return node == TreeNode::TableFunc;
    case FieldTag::Typid: return node == TreeNode::JsonReturning;
    default: return false;
    }
}

// The server's tokens, as its reader splits them.
class Tokens {
public:
    explicit Tokens(QByteArrayView text) : m_s(text) {}
    bool next(QByteArrayView &token)
    {
        const qsizetype n = m_s.size();
        while (m_i < n && (m_s[m_i] == ' ' || m_s[m_i] == '\n' || m_s[m_i] == '\t'))
            ++m_i;
        if (m_i >= n)
            return false;
        const qsizetype start = m_i;
        const char c = m_s[m_i];
        if (c == '(' || c == ')' || c == '{' || c == '}') {
            ++m_i;
        } else {
            while (m_i < n) {
                const char d = m_s[m_i];
                if (d == ' ' || d == '\n' || d == '\t' || d == '(' || d == ')' || d == '{' || d == '}')
                    break;
                m_i += d == '\\' && m_i + 1 < n ? 2 : 1;
            }
        }
        token = m_s.sliced(start, m_i - start);
        return true;
    }

private:
    QByteArrayView m_s;
    qsizetype m_i = 0;
};

bool idValue(QByteArrayView token, quint32 &id)
{
    bool ok = false;
    id = token.toUInt(&ok);
    return ok;
}

// The type of a value as the tree says it: a type's id, or the array an
// array subquery makes of its column's values, which the tree does not
// write (that column's type, or the array of it: the catalog says which).
struct ValueType {
    quint32 id = 0;
    bool array = false;
};

} // namespace

void readTree(QByteArrayView tree, TreeIds &out)
{
    // Kinds, fields and names are views of `tree`: nothing is copied out
    // of it token by token.
    struct Frame {
        bool list;
        TreeNode node; // the node's kind (for a list, its node's)
        TreeField field; // a node's field waiting for its value; a list's field
        bool ids = false; // a list of ids ("(o …)")
        bool first = true;
        bool serializes = false; // an XMLSERIALIZE
        // Where a node stands: the field (of a node, or of the list it is
        // in) it is the value of, and its place in that list.
        TreeField of = {};
        bool inList = false;
        int place = 0;
        int values = 0; // a list's values so far
        // The type of the value the node gives, as its own field says it;
        // that of the value it takes (its argument, its first argument, a
        // target entry's expression, a query's first column, a
        // subquery's query), once a node gave it; a call's function and
        // form, a subquery's kind.
        quint32 result = 0;
        ValueType taken = {}, second = {};
        bool took = false, tookSecond = false;
        quint32 function = 0;
        int format = -1, subLink = -1;
    };
    std::vector<Frame> stack;
    stack.reserve(64);
    Tokens tokens(tree);
    QByteArrayView t;
    bool bytes = false; // inside a constant's bytes, "[ … ]"
    auto broken = [&](const QString &why) { out.unreadable = why; };
    auto note = [&](Kind kind, TreeNode node, const TreeField &field, QByteArrayView token) {
        quint32 id = 0;
        if (!idValue(token, id)) {
            broken(QStringLiteral("id"));
            return;
        }
        if (id == 0)
            return;
        if (kind == Kind::Type && makesValue(node, field, id))
            out.made.insert(id);
        switch (kind) {
        case Kind::Function: out.functions.insert(id); break;
        case Kind::Operator: out.operators.insert(id); break;
        case Kind::Type: out.types.insert(id); break;
        case Kind::Relation: out.relations.insert(id); break;
        case Kind::Family: out.families.insert(id); break;
        case Kind::Class: out.classes.insert(id); break;
        case Kind::Collation: out.collations.insert(id); break;
        case Kind::None: break;
        }
    };
    auto unstoppable = [&](const QString &form) {
        if (!out.unstoppable.contains(form))
            out.unstoppable << form;
    };
    // The forms whose work libxml does without looking at interrupts: a
    // text parsed as XML (XMLPARSE, IS DOCUMENT, XMLSERIALIZE of a
    // document, a text read as an XML array or value by its input
    // function); XMLTABLE at the node's opening.
    auto noteForm = [&](Frame &frame, const TreeField &field, QByteArrayView token) {
        const FieldTag tag = field.tag();
        if (frame.node == TreeNode::XmlExpr && tag == FieldTag::Op) {
            if (equals(token, "3"))
                unstoppable(QStringLiteral("XMLPARSE"));
            else if (equals(token, "7"))
                unstoppable(QStringLiteral("IS DOCUMENT"));
            frame.serializes = equals(token, "6");
        } else if (frame.node == TreeNode::XmlExpr && tag == FieldTag::XmlOption && frame.serializes && equals(token, "0")) {
            unstoppable(QStringLiteral("XMLSERIALIZE"));
        } else if (frame.node == TreeNode::CoerceViaIo && tag == FieldTag::ResultType && (equals(token, "142") || equals(token, "143"))) {
            unstoppable(QStringLiteral("xml_in"));
        }
    };
    // What a node's own field says of the value it gives, of the call it
    // is, of the subquery it is.
    auto noteValue = [&](Frame &frame, const TreeField &field, QByteArrayView token) {
        if (!field.info)
            return;
        const FieldTag tag = field.tag();
        if (field.info->result || (tag == FieldTag::Type && idKind(frame.node, field) == Kind::Type))
            frame.result = token.toUInt();
        else if (tag == FieldTag::FuncId && (frame.node == TreeNode::FuncExpr || frame.node == TreeNode::OpExpr))
            frame.function = token.toUInt();
        else if (tag == FieldTag::FuncFormat)
            frame.format = token.toInt();
        else if (tag == FieldTag::SubLinkType)
            frame.subLink = token.toInt();
    };
    // A node read whole: the type of the value it gives, and the
    // conversion it makes, noted.
    auto ended = [&](const Frame &done) -> ValueType {
        ValueType type{done.result, false};
        switch (done.node) {
        case TreeNode::Truth: type = {16, false}; break;
        case TreeNode::Integer: type = {23, false}; break;
        case TreeNode::TargetEntry:
        case TreeNode::Query:
        case TreeNode::PassArg: type = done.taken; break;
        // An expression subquery gives its query's column; EXISTS, ALL,
        // ANY and a row comparison a truth value; an array subquery the
        // array of its column's values (an array of arrays is the array
        // type itself).
        case TreeNode::SubLink:
            if (done.subLink == 4)
                type = done.taken;
            else if (done.subLink >= 0 && done.subLink <= 3)
                type = {16, false};
            else if (done.subLink == 6 && done.taken.id != 0)
                type = {done.taken.id, true};
            else
                type = {};
            break;
        default: break;
        }
        // A call written or added as a cast (an explicit or an implicit
        // one) is a cast's function; a conversion through the types' texts
        // or a relabelling is a cast's too, where one is made between the
        // types.
        const ValueType source = done.took ? done.taken : ValueType{};
        if (done.node == TreeNode::FuncExpr && (done.format == 1 || done.format == 2) && done.function != 0)
            out.coercions.insert({'f', done.function, source.id, done.result, source.array});
        else if (done.node == TreeNode::CoerceViaIo && done.result != 0)
            out.coercions.insert({'i', 0, source.id, done.result, source.array});
        else if (done.node == TreeNode::RelabelType && done.result != 0)
            out.coercions.insert({'b', 0, source.id, done.result, source.array});
        // A function of the server's whose body converts an argument to
        // text as it runs: that conversion, of whatever kind the server then
        // finds.
        if (done.node == TreeNode::FuncExpr || done.node == TreeNode::OpExpr)
            for (const TextBody &b : TextBodies)
                if (done.function == b.function) {
                    const bool known = b.argument == 0 ? done.took : done.tookSecond;
                    const ValueType argument = known ? (b.argument == 0 ? done.taken : done.second) : ValueType{};
                    out.coercions.insert({'*', 0, argument.id, 25, argument.array});
                }
        return type;
    };
    // The node `done`, read whole, gives its value's type to the node it is
    // the value of, where that one takes it.
    auto give = [&](const Frame &done, ValueType type) {
        if (stack.empty())
            return;
        Frame *to = nullptr;
        if (!done.inList) {
            const FieldTag tag = done.of.tag();
            if (tag == FieldTag::Arg || tag == FieldTag::Expr || tag == FieldTag::Subselect)
                to = &stack.back();
        } else if (done.place <= 1 && stack.size() >= 2) {
            const FieldTag tag = done.of.tag();
            if (tag == FieldTag::Args || (tag == FieldTag::TargetList && done.place == 0))
                to = &stack[stack.size() - 2];
        }
        if (!to || to->list)
            return;
        if (done.place == 1) {
            to->tookSecond = true;
            to->second = type;
        } else if (!to->took) {
            to->took = true;
            to->taken = type;
        }
    };
    // A value for `field` of `node`: a node or a list opens, a token is read.
    auto value = [&](TreeNode node, const TreeField &field, QByteArrayView token, bool inIdList) -> bool {
        if (equals(token, "{")) {
            QByteArrayView tag;
            std::optional<TreeNode> kind;
            if (!tokens.next(tag) || !(kind = knownNode(tag))) {
                broken(QString::fromUtf8(tag));
                return false;
            }
            if (*kind == TreeNode::TableFunc)
                unstoppable(QStringLiteral("XMLTABLE"));
            Frame opened{false, *kind, TreeField()};
            opened.of = field;
            if (!stack.empty() && stack.back().list) {
                opened.inList = true;
                opened.place = stack.back().values - 1;
            }
            stack.push_back(opened);
            return true;
        }
        if (equals(token, "(")) {
            stack.push_back({true, node, field});
            return true;
        }
        if (equals(token, "<>") || field.isEmpty())
            return true;
        const Kind kind = idKind(node, field);
        if (kind != Kind::None) {
            // Ids stand alone or in an id list; anything else in such a field
            // (a node, a list of another kind) is read as it comes.
            if (inIdList || !stack.back().list)
                note(kind, node, field, token);
        } else if (looksLikeId(field)) {
            broken(QString::fromUtf8(field.name));
            return false;
        }
        if (!stack.back().list) {
            noteForm(stack.back(), field, token);
            noteValue(stack.back(), field, token);
        }
        if (field.tag() == FieldTag::ConstValue && !stack.back().list)
            bytes = true;
        return true;
    };
    while (out.unreadable.isEmpty() && tokens.next(t)) {
        if (bytes) {
            // "4 [ 1 0 0 0 ]": the length was the value; the bytes follow.
            if (equals(t, "]"))
                bytes = false;
            continue;
        }
        if (stack.empty()) {
            if (!value(TreeNode::Other, TreeField(), t, false))
                break;
            continue;
        }
        Frame &top = stack.back();
        if (top.list) {
            if (equals(t, ")")) {
                stack.pop_back();
                continue;
            }
            if (top.first) {
                top.first = false;
                if (equals(t, "o") || equals(t, "i") || equals(t, "b") || equals(t, "x")) {
                    top.ids = equals(t, "o");
                    if (!top.ids)
                        top.field = TreeField(); // numbers, not ids
                    continue;
                }
            }
            const TreeNode node = top.node;
            const TreeField field = top.field;
            const bool ids = top.ids;
            ++top.values;
            if (!value(node, field, t, ids))
                break;
            continue;
        }
        if (top.field.isEmpty()) {
            if (equals(t, "}")) {
                const Frame done = top;
                stack.pop_back();
                give(done, ended(done));
                continue;
            }
            if (!t.startsWith(':') || t.size() < 2) {
                broken(QStringLiteral("field"));
                break;
            }
            top.field = fieldNamed(t.sliced(1));
            continue;
        }
        const TreeNode node = top.node;
        const TreeField field = top.field;
        top.field = TreeField();
        if (!value(node, field, t, false))
            break;
    }
    if (out.unreadable.isEmpty() && (!stack.empty() || bytes))
        broken(QStringLiteral("end"));
}

} // namespace db::typed
