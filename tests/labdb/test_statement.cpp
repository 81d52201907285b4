// The statement parser, the binding of arguments to a routine's parameters
// and the rewriting of plain T-SQL texts into SQLite's dialect.

#include "LabEngineProbe.h"

#include "labdb/Routines.h"
#include "labdb/Statement.h"

namespace sd::test {
namespace {

using labdb::Argument;
using labdb::Literal;
using labdb::ParsedStatement;

TEST(LabDbStatement, ThreeFormsAreTold)
{
    // The call name keeps its three dotted parts as written, while each argument name is stored
    // without its leading @.
    const ParsedStatement exec = labdb::parseStatement(
        QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = 'SCR-101', @test_group = 'SCREEN'"));
    ASSERT_EQ(exec.kind, ParsedStatement::Kind::Procedure);
    EXPECT_EQ(exec.call.name, QStringLiteral("labrack.dbo.outstanding_rackTests"));
    ASSERT_EQ(exec.call.arguments.size(), 2);
    EXPECT_EQ(exec.call.arguments[0].name, QStringLiteral("rack_desc"));
    // A quoted argument is read as a QString value. Unquoted digits are read as a qint64.
    EXPECT_EQ(exec.call.arguments[1].literal.value, QVariant(QStringLiteral("SCREEN")));

    // Without exec: positional, and named with a trailing blank.
    const ParsedStatement positional =
        labdb::parseStatement(QStringLiteral("labrack.dbo.get_rack_priority 'ZLVMIS' , 'SCREEN' , 0, 0, 1, 0 , 0"));
    ASSERT_EQ(positional.kind, ParsedStatement::Kind::Procedure);
    ASSERT_EQ(positional.call.arguments.size(), 7);
    // An argument given by position has an empty name. The fifth value, 1, is read as a qint64.
    EXPECT_TRUE(positional.call.arguments[4].name.isEmpty());
    EXPECT_EQ(positional.call.arguments[4].literal.value, QVariant(qint64(1)));

    const ParsedStatement bareNamed = labdb::parseStatement(
        QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , @priority = null, @spat = -1 "));
    ASSERT_EQ(bareNamed.kind, ParsedStatement::Kind::Procedure);
    EXPECT_EQ(bareNamed.call.arguments[2].name, QStringLiteral("spat"));
    // The minus sign belongs to the number literal, so @spat holds qint64 -1 and not a string.
    EXPECT_EQ(bareNamed.call.arguments[2].literal.value, QVariant(qint64(-1)));
    // An unquoted null reads as an invalid QVariant, not as an empty string.
    EXPECT_FALSE(bareNamed.call.arguments[1].literal.value.isValid());

    // These are texts that begin with select, update or with, in any letter case or after leading
    // blanks, including one with a (nolock) hint. Each must stay Plain rather than be taken for a
    // bare routine call.
    for (const char *plain : {"select * from sop.dbo.documents (nolock)", "  update lab.dbo.lab_tracking set x = 1",
                              "Select 1", "with a as (select 1) select * from a"}) {
        const ParsedStatement parsed = labdb::parseStatement(QString::fromUtf8(plain));
        EXPECT_EQ(parsed.kind, ParsedStatement::Kind::Plain) << plain;
    }
}

TEST(LabDbStatement, LiteralsReadAsTSqlReadsThem)
{
    // Each case gives a text, the value and type it must yield, and the text that must remain
    // after the literal. The remaining text shows where parseLiteral leaves pos.
    const struct
    {
        const char *text;
        QVariant value;
        const char *rest; // what follows the literal
    } cases[] = {
        {"'O''Hara' x", QVariant(QStringLiteral("O'Hara")), " x"},
        {"''", QVariant(QString(QStringLiteral(""))), ""},
        {"''''", QVariant(QStringLiteral("'")), ""},
        {"N'Ångström'", QVariant(QStringLiteral("Ångström")), ""},
        {"'a, @b = 1'", QVariant(QStringLiteral("a, @b = 1")), ""},
        {"null,", QVariant(), ","},
        {"NULL", QVariant(), ""},
        {"-1", QVariant(qint64(-1)), ""},
        {"+7 ", QVariant(qint64(7)), " "},
        {"1.25", QVariant(1.25), ""},
        {".5", QVariant(0.5), ""},
        {"1e3", QVariant(1000.0), ""},
        {"'1.25'", QVariant(QStringLiteral("1.25")), ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // parseLiteral starts reading at pos and advances it past the literal. For "+7 " it stops
        // before the blank, so " " is what remains.
        qsizetype pos = 0;
        ProviderMessages errors;
        const std::optional<Literal> literal = labdb::parseLiteral(text, pos, errors);
        ASSERT_TRUE(literal.has_value()) << c.text;
        EXPECT_TRUE(errors.isEmpty()) << c.text;
        EXPECT_EQ(literal->value, c.value) << c.text;
        // The type is checked on its own, so 1e3 must come back as a double and -1 as a qint64,
        // not merely as equal values.
        EXPECT_EQ(literal->value.typeId(), c.value.typeId()) << c.text;
        EXPECT_EQ(text.mid(pos), QString::fromUtf8(c.rest)) << c.text;
    }
    qsizetype pos = 0;
    ProviderMessages errors;
    // The keyword default is no value: it yields a literal flagged isDefault, which binding later
    // replaces with the parameter's default.
    const std::optional<Literal> keyword = labdb::parseLiteral(QStringLiteral("default"), pos, errors);
    ASSERT_TRUE(keyword.has_value());
    EXPECT_TRUE(keyword->isDefault);
}

// Each malformed call must come back Invalid, with the given number as its first message. An
// unclosed quote gives 105 and a positional argument after a named one gives 119. A missing or
// trailing comma, an unquoted word, a missing = sign, a bad number or a parenthesised body each
// give 102.
TEST(LabDbStatement, MalformedStatementsAreSyntaxErrors)
{
    const struct
    {
        const char *sql;
        qint32 number;
    } cases[] = {
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN, @labid = 812", 105},
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN' @labid = 812", 102},
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN',", 102},
        {"exec lab.dbo.tgrp_query @testgroup = SCREEN", 102},
        {"exec lab.dbo.tgrp_query @testgroup 'SCREEN'", 102},
        {"exec lab.dbo.tgrp_query @labid = 12abc", 102},
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN', 812", 119},
        {"exec (select 1)", 102},
    };
    for (const auto &c : cases) {
        const ParsedStatement parsed = labdb::parseStatement(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.kind, ParsedStatement::Kind::Invalid) << c.sql;
        ASSERT_FALSE(parsed.errors.isEmpty()) << c.sql;
        // Only the first message is compared, since the parser may report more than one.
        EXPECT_EQ(parsed.errors.first().number, c.number) << c.sql;
    }
}

// Parser, shape, rewriting and substitution read a text through the same
// tokens: a quote in a comment or a quoted name starts no literal for any of
// them, and a comment is skipped between the arguments of a call.
TEST(LabDbStatement, EveryReaderSeesTheSameTokens)
{
    // The call has bracketed name parts, a line comment and a block comment, each holding a quote.
    // Neither quote may open a literal, and the argument after the comments must still be read.
    const QString call = QStringLiteral("exec [lab].[dbo].[tgrp_query] @testgroup = 'SCREEN' -- it's rated\n"
                                        ", /* O'Hara's */ @labid = -812");
    const ParsedStatement parsed = labdb::parseStatement(call);
    ASSERT_EQ(parsed.kind, ParsedStatement::Kind::Procedure) << qPrintable(parsed.errors.value(0).description);
    // Brackets are stripped from every part of the routine name.
    EXPECT_EQ(parsed.call.name, QStringLiteral("lab.dbo.tgrp_query"));
    ASSERT_EQ(parsed.call.arguments.size(), 2);
    EXPECT_EQ(parsed.call.arguments[1].literal.value, QVariant(qint64(-812)));

    // statementShape records each literal as a pair of start and end offsets into the text. The
    // second pair spans "-812", sign included.
    labdb::StatementShape shape;
    ASSERT_TRUE(labdb::statementShape(call, shape));
    ASSERT_EQ(shape.literals.size(), 2);
    EXPECT_EQ(call.mid(shape.literals[1].first, shape.literals[1].second - shape.literals[1].first),
              QStringLiteral("-812"));

    ProviderMessages errors;
    // The table name inside the comment and the quoted identifier "x'" are left untouched. Only
    // the name that stands in code becomes lab_samples.
    EXPECT_EQ(labdb::rewritePlainSql(QStringLiteral("select 1 -- it's lab.dbo.samples\nfrom \"x'\", lab.dbo.samples"),
                                     {}, errors),
              QStringLiteral("select 1 -- it's lab.dbo.samples\nfrom \"x'\", lab_samples"));
    // substituteParameters replaces @a only in code, never inside a string literal or a comment.
    EXPECT_EQ(labdb::substituteParameters(QStringLiteral("select @a, '@a' -- @a\n"), {{QStringLiteral("a"), 1}}),
              QStringLiteral("select 1, '@a' -- @a\n"));

    // A comment that never ends is refused by every reader.
    const QString open = QStringLiteral("exec lab.dbo.tgrp_query @labid = 812 /* open");
    // A block comment left open makes the parser report 113 and statementShape return false.
    EXPECT_EQ(labdb::parseStatement(open).errors.value(0).number, 113);
    EXPECT_FALSE(labdb::statementShape(open, shape));
    // On failure rewritePlainSql returns an empty optional and appends its message to errors.
    EXPECT_FALSE(labdb::rewritePlainSql(QStringLiteral("select 1 /* open"), {}, errors));
    EXPECT_EQ(errors.value(0).number, 113);
}

// A routine with one required and two optional parameters.
labdb::Routine fixtureRoutine()
{
    // In the routine text, the first comment line names the procedure and each param line gives a
    // name, a type and an optional default. A text that fails to parse stops the whole test run
    // through qFatal.
    QString error;
    const std::optional<labdb::Routine> routine = labdb::Routines::parse(QStringLiteral("-- procedure Lab.dbo.fixture\n"
                                                                                        "-- param @count smallint\n"
                                                                                        "-- param @name text = 'two'\n"
                                                                                        "-- param @ratio float = null\n"
                                                                                        "select @count;\n"),
                                                                         &error);
    if (!routine)
        qFatal("fixture routine: %s", qPrintable(error));
    return *routine;
}

// Parses a call and returns its arguments, stopping the run if the text is not a procedure call.
QList<Argument> argumentsOf(const char *call)
{
    const ParsedStatement parsed = labdb::parseStatement(QString::fromUtf8(call));
    if (parsed.kind != ParsedStatement::Kind::Procedure)
        qFatal("fixture call does not parse: %s", call);
    return parsed.call.arguments;
}

TEST(LabDbBinding, ArgumentsFindTheirParametersByPlaceOrName)
{
    const labdb::Routine routine = fixtureRoutine();
    // The key drops the schema part and lowers the case, so "Lab.dbo.fixture" becomes
    // "lab.fixture".
    EXPECT_EQ(routine.key, QStringLiteral("lab.fixture"));
    // Values are converted to the parameter's type. '12' for smallint gives qint64 12, and 2.9
    // gives 2. Also, 7 for text gives "7", and 2 for float gives 2.0. Names match regardless of
    // letter case (@NAME). Default or an omitted argument takes the declared default, while an
    // explicit null overrides it.
    const struct
    {
        const char *call;
        QVariantList bound; // count, name, ratio
    } cases[] = {
        {"lab.dbo.fixture 3", {qint64(3), QStringLiteral("two"), QVariant()}},
        {"lab.dbo.fixture 3, 'x', 0.5", {qint64(3), QStringLiteral("x"), 0.5}},
        {"exec lab.dbo.fixture @NAME = 'y', @count = '12'", {qint64(12), QStringLiteral("y"), QVariant()}},
        {"lab.dbo.fixture 4, @ratio = 2", {qint64(4), QStringLiteral("two"), 2.0}},
        {"exec lab.dbo.fixture @count = 5, @name = default", {qint64(5), QStringLiteral("two"), QVariant()}},
        {"exec lab.dbo.fixture @count = 2.9, @name = 7", {qint64(2), QStringLiteral("7"), QVariant()}},
        {"exec lab.dbo.fixture @count = 1, @name = null", {qint64(1), QVariant(), QVariant()}},
    };
    for (const auto &c : cases) {
        ProviderMessages errors;
        // bind returns one pair per parameter, in declaration order, whatever order or form the
        // arguments took. The value is each pair's second member.
        const std::optional<labdb::BoundValues> values = labdb::Routines::bind(routine, argumentsOf(c.call), errors);
        ASSERT_TRUE(values.has_value()) << c.call << ": " << qPrintable(errors.value(0).description);
        ASSERT_EQ(values->size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(values->at(i).second, c.bound[i]) << c.call << " parameter " << i;
            EXPECT_EQ(values->at(i).second.typeId(), c.bound[i].typeId()) << c.call << " parameter " << i;
        }
    }
}

TEST(LabDbBinding, WrongArgumentsAreRefusedWithSqlServersNumbers)
{
    const labdb::Routine routine = fixtureRoutine();
    const struct
    {
        const char *call;
        qint32 number;
        const char *description;
    } cases[] = {
        {"exec lab.dbo.fixture @count = 1, @colour = 'red'", 8145, "@colour is not a parameter for procedure fixture."},
        {"exec lab.dbo.fixture @name = 'x'", 201,
         "Procedure or function 'fixture' expects parameter '@count', which was not supplied."},
        {"lab.dbo.fixture 1, 'x', 0.5, 9", 8144, "Procedure or function fixture has too many arguments specified."},
        {"exec lab.dbo.fixture @count = 1, @COUNT = 2", 8143, "Parameter '@count' was supplied multiple times."},
        {"exec lab.dbo.fixture @count = 'many'", 8114, "Error converting data type varchar to smallint."},
        {"exec lab.dbo.fixture @count = 40000", 220, "Arithmetic overflow error for data type smallint, value = 40000."},
    };
    for (const auto &c : cases) {
        ProviderMessages errors;
        // A refused call yields an empty optional and exactly one message. Its description names
        // only the last part of the routine name, fixture.
        EXPECT_FALSE(labdb::Routines::bind(routine, argumentsOf(c.call), errors).has_value()) << c.call;
        ASSERT_EQ(errors.size(), 1) << c.call;
        EXPECT_EQ(errors.first().number, c.number) << c.call;
        EXPECT_EQ(errors.first().description, QString::fromUtf8(c.description)) << c.call;
    }
}

TEST(LabDbRewrite, PlainTextsBecomeSqlite)
{
    // The expander is asked about each function call in a plain text and returns the SQL to put in
    // its place, or nullopt when it does not know the key. This one answers only for
    // labrack.tbl_testgroup_count and reports its argument count. The two-argument call therefore
    // becomes (select 2 as n).
    const labdb::FunctionExpander expander = [](const QString &key, const QList<Literal> &args,
                                                ProviderMessages &) -> std::optional<QString> {
        // The key arrives lowercased and without its schema, as the TBL_TestGroup_Count case
        // shows.
        if (key != QLatin1String("labrack.tbl_testgroup_count"))
            return std::nullopt;
        return QStringLiteral("select %1 as n").arg(args.size());
    };
    // A three-part name becomes database_table, with a dbo or empty schema dropped and the case
    // lowered. Brackets are stripped, and (nolock) or with (NOLOCK) are removed, even with no
    // blank around them. The N prefix is dropped, while text inside quotes and bracketed column
    // names is left as it is.
    const struct
    {
        const char *sql;
        // simplified() folds the blanks that a removed hint can leave behind, so only the words
        // are compared.
        const char *rewritten; // compared with runs of blanks folded
    } cases[] = {
        {"select * from lab.dbo.lab_tracking where x = 1", "select * from lab_lab_tracking where x = 1"},
        {"select * from LAB.DBO.Samples", "select * from lab_samples"},
        {"select * from [lab].[dbo].[samples] s", "select * from lab_samples s"},
        {"select * from lab..samples", "select * from lab_samples"},
        {"select * from sop.dbo.documents (nolock) where a = 1", "select * from sop_documents where a = 1"},
        {"select * from peldram.dbo.view_employees(nolock)where a = 1", "select * from peldram_view_employees where a = 1"},
        {"select * from lab.dbo.samples with (NOLOCK) where a = 1", "select * from lab_samples where a = 1"},
        {"select 'lab.dbo.samples (nolock)' from x", "select 'lab.dbo.samples (nolock)' from x"},
        {"select N'x''y' as t", "select 'x''y' as t"},
        {"select ibl.* from labrack.dbo.instrument_batch_log ibl (nolock) Where ibl.[fileName] is null",
         "select ibl.* from labrack_instrument_batch_log ibl Where ibl.[fileName] is null"},
        {"select charindex('SCREEN;', Test_Group) from t", "select charindex('SCREEN;', Test_Group) from t"},
        {"select * from labrack.dbo.TBL_TestGroup_Count('ZLVMIS',null) where isWeighed = 1",
         "select * from (select 2 as n) where isWeighed = 1"},
        {"select * from labrack.dbo.racks(nolock)", "select * from labrack_racks"},
    };
    for (const auto &c : cases) {
        ProviderMessages errors;
        const std::optional<QString> rewritten =
            labdb::rewritePlainSql(QString::fromUtf8(c.sql), expander, errors);
        ASSERT_TRUE(rewritten.has_value()) << c.sql;
        EXPECT_EQ(rewritten->simplified(), QString::fromUtf8(c.rewritten)) << c.sql;
    }
    ProviderMessages errors;
    // An unclosed quote in a plain text is refused with 105.
    EXPECT_FALSE(labdb::rewritePlainSql(QStringLiteral("select * from t where a = 'open"), expander, errors));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first().number, 105);
}

// In the engine's charindex, the result is a one-based position that ignores letter case, and 0
// when there is no match. For example, 'screen;' is found at 4 in 'PRESCREEN;KF;', and 'KF;'
// searched from 2 in 'KF;KF;' is found at 4. A null argument gives NULL.
TEST(LabDbRewrite, CharindexIsOneBasedAndIgnoresLetterCase)
{
    LabEngineProbe lab;
    EXPECT_EQ(lab.column(QStringLiteral("select charindex('screen;', 'PRESCREEN;KF;')")), QStringList{"4"});
    EXPECT_EQ(lab.column(QStringLiteral("select charindex('TBN;', 'PRESCREEN;KF;')")), QStringList{"0"});
    EXPECT_EQ(lab.column(QStringLiteral("select charindex('KF;', 'KF;KF;', 2)")), QStringList{"4"});
    EXPECT_EQ(lab.column(QStringLiteral("select charindex(null, 'KF;')")), QStringList{"NULL"});
}

} // namespace
} // namespace sd::test
