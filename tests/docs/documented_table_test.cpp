// SPDX-License-Identifier: MIT
// README.md and the manual page of skarvel-calc tell users how the figures are
// computed, with the whole tolerance table. Engineers check the tool against
// that text, so every row bound, column group and rate it prints must be the
// core's, and the classes it implies must be the ones the core offers. The
// table is read out of each document as a reader sees it and held against the
// core; any cell that differs is named.

#include "Unit1Texts.h"
#include "calc/calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using skarvel::ToleranceColumn;

constexpr std::string_view kSectionTitle = "How the figures are computed";
constexpr std::string_view kNoEntry = "—";

enum class Format { Markdown, Roff };

struct Document {
    const char* name;
    const char* path;
    Format format;
};

const Document kReadme{"README.md", SKARVEL_README_PATH, Format::Markdown};
const Document kManPage{"docs/skarvel-calc.1", SKARVEL_MAN_PAGE_PATH, Format::Roff};

std::optional<std::string> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

// A line as its reader sees it: the roff escapes the section uses turned into
// their characters and font changes dropped, or Markdown's table bars turned
// into blanks and its bold and code marks dropped.
std::string Plain(std::string line, Format format) {
    if (format == Format::Roff) {
        static constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
            {"\\(<=", "≤"},  {"\\(em", "—"}, {"\\(pc", "·"}, {"\\(*p", "π"}, {"\\(+-", "±"},
            {"\\(dq", "\""}, {"\\(aq", "'"}, {"\\-", "-"},   {"\\ ", " "},   {"\\%", ""},
            {"\\&", ""},     {"\\fB", ""},   {"\\fI", ""},   {"\\fR", ""},   {"\\fP", ""}};
        for (const auto& [escape, text] : kEscapes)
            line = ReplaceAll(std::move(line), escape, text);
    } else {
        line = ReplaceAll(std::move(line), "|", " ");
        line = ReplaceAll(std::move(line), "**", "");
        line = ReplaceAll(std::move(line), "`", "");
    }
    return Trimmed(line);
}

// The title of a section heading ("#" or "##" in Markdown, ".SH" in roff), or
// nullopt for any other line.
std::optional<std::string> HeadingTitle(const std::string& line, Format format) {
    if (format == Format::Roff) {
        if (line.rfind(".SH", 0) != 0)
            return std::nullopt;
        std::string title = Trimmed(std::string_view(line).substr(3));
        if (title.size() >= 2 && title.front() == '"' && title.back() == '"')
            title = title.substr(1, title.size() - 2);
        return title;
    }
    if (line.rfind("# ", 0) == 0)
        return Trimmed(std::string_view(line).substr(2));
    if (line.rfind("## ", 0) == 0)
        return Trimmed(std::string_view(line).substr(3));
    return std::nullopt;
}

// The plain lines of the section, or nullopt when the document has none.
std::optional<std::vector<std::string>> Section(const std::string& text, Format format) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    bool inSection = false;
    bool found = false;
    bool inFence = false; // a Markdown code block, whose "#" lines are no headings
    for (std::string line; std::getline(in, line);) {
        if (format == Format::Markdown && line.rfind("```", 0) == 0)
            inFence = !inFence;
        const auto title = inFence ? std::nullopt : HeadingTitle(line, format);
        if (title) {
            inSection = *title == kSectionTitle;
            found = found || inSection;
            continue;
        }
        if (inSection)
            lines.push_back(Plain(line, format));
    }
    if (!found)
        return std::nullopt;
    return lines;
}

// An interval of L or of L/D: above lower (when there is one), up to and
// including upper.
struct Bound {
    std::optional<double> lower;
    double upper = 0;
};

struct Row {
    std::string label;
    double lower = 0;
    double upper = 0;
    std::vector<std::string> rates;
};

struct Group {
    std::string caption;
    std::optional<Bound> length;
    std::optional<Bound> ratio;
    std::vector<std::string> classes;
    std::vector<Row> rows;
};

// Appends one problem, written from its parts.
template <typename... Parts> void Add(std::vector<std::string>& problems, const Parts&... parts) {
    std::string& text = problems.emplace_back();
    (text += ... += parts);
}

// The value of a bound or rate as the document writes it: digits with an
// optional decimal point, nothing else.
std::optional<double> Number(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

// One condition of a caption: "L ≤ 4000 mm", "4000 < L ≤ 10000 mm",
// "L/D ≤ 40" or "40 < L/D ≤ 60". Sets the bound of L or of L/D.
bool ReadCondition(std::string_view condition, Group& group) {
    std::vector<std::string> words = Words(condition);
    Bound bound;
    if (words.size() >= 2 && words[1] == "<") {
        bound.lower = Number(words[0]);
        if (!bound.lower)
            return false;
        words.erase(words.begin(), words.begin() + 2);
    }
    if (words.size() < 3 || words[1] != "≤")
        return false;
    const auto upper = Number(words[2]);
    if (!upper)
        return false;
    bound.upper = *upper;
    if (words[0] == "L" && words.size() == 4 && words[3] == "mm")
        group.length = bound;
    else if (words[0] == "L/D" && words.size() == 3)
        group.ratio = bound;
    else
        return false;
    return true;
}

// Reads the column group tables: a caption "Thread length <conditions>:", a
// header "T (N·mm)" with the class names, then one line per torque band
// "<lower> < T ≤ <upper>" with a rate or "—" per class.
std::vector<Group> ParseTable(const std::vector<std::string>& lines,
                              std::vector<std::string>& problems) {
    constexpr std::string_view kCaption = "Thread length ";
    std::vector<Group> groups;
    for (const auto& line : lines) {
        if (line.rfind(kCaption, 0) == 0 && line.back() == ':') {
            Group& group = groups.emplace_back();
            group.caption = line.substr(kCaption.size(), line.size() - kCaption.size() - 1);
            const std::string_view conditions = group.caption;
            for (std::size_t start = 0; start <= conditions.size();) {
                const std::size_t comma = std::min(conditions.find(", ", start), conditions.size());
                const std::string_view condition = conditions.substr(start, comma - start);
                start = comma + 2;
                if (!ReadCondition(condition, group))
                    Add(problems, "the condition '", condition, "' of group '", group.caption,
                        "' is not of the form 'a < L ≤ b mm' or 'a < L/D ≤ b'");
            }
            if (!group.length)
                Add(problems, "group '", group.caption, "' names no thread length");
            continue;
        }
        const std::vector<std::string> words = Words(line);
        const bool header = words.size() >= 2 && words[0] == "T" && words[1] == "(N·mm)";
        const bool row = words.size() >= 5 && words[1] == "<" && words[2] == "T" &&
                         words[3] == "≤" && Number(words[0]) && Number(words[4]);
        if (!header && !row)
            continue;
        if (groups.empty()) {
            Add(problems, "the table line '", line,
                "' comes before any 'Thread length ...:' caption");
            continue;
        }
        Group& group = groups.back();
        if (header) {
            group.classes.assign(words.begin() + 2, words.end());
        } else {
            group.rows.push_back(Row{Joined({words.begin(), words.begin() + 5}),
                                     *Number(words[0]),
                                     *Number(words[4]),
                                     {words.begin() + 5, words.end()}});
        }
    }
    return groups;
}

// The shortest text that reads back to the value, for a readable message.
std::string NumberText(double value) {
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(std::begin(text), result.ptr);
}

double Above(double value) {
    return std::nextafter(value, std::numeric_limits<double>::infinity());
}

std::string ColumnText(std::optional<ToleranceColumn> column, ToleranceColumn group) {
    if (!column)
        return "no column group";
    return *column == group ? "this column group" : "another column group";
}

std::vector<std::string> CoreClassNames() {
    return {skarvel::kClassNames.begin(), skarvel::kClassNames.end()};
}

// Holds one documented column group against the core; returns the core's
// column group it names, if the core has one there.
std::optional<ToleranceColumn> CheckGroup(const Group& group, std::vector<std::string>& problems) {
    const std::string where = "group '" + group.caption + "'";
    if (!group.length)
        return std::nullopt;
    const Bound& length = *group.length;
    const double l = length.upper;
    const double r = group.ratio ? group.ratio->upper : 0;
    const auto column = skarvel::ColumnFor(l, r);
    if (!column) {
        Add(problems, where, ": the core has no column group at L = ", NumberText(l),
            " mm, L/D = ", NumberText(r));
        return std::nullopt;
    }

    // Each bound of the caption, probed on both sides.
    struct Probe {
        double l, r;
        bool inside;
    };
    std::vector<Probe> probes = {{Above(length.upper), r, false}};
    if (length.lower)
        probes.insert(probes.end(), {{*length.lower, r, false}, {Above(*length.lower), r, true}});
    else
        probes.push_back({1, r, true});
    if (group.ratio) {
        probes.push_back({l, Above(group.ratio->upper), false});
        if (group.ratio->lower)
            probes.insert(probes.end(),
                          {{l, *group.ratio->lower, false}, {l, Above(*group.ratio->lower), true}});
        else
            probes.push_back({l, 1, true});
    } else {
        // No L/D in the caption: the ratio plays no part.
        probes.insert(probes.end(), {{l, 0, true}, {l, 1e9, true}});
    }
    for (const Probe& probe : probes) {
        const auto got = skarvel::ColumnFor(probe.l, probe.r);
        if ((got == column) != probe.inside)
            Add(problems, where, ": at L = ", NumberText(probe.l),
                " mm, L/D = ", NumberText(probe.r), " the core uses ", ColumnText(got, *column),
                ", which the caption ", (probe.inside ? "includes" : "excludes"));
    }

    if (group.classes != CoreClassNames())
        Add(problems, where, ": the classes are '", Joined(group.classes), "', the core's are '",
            Joined(CoreClassNames()), "'");
    if (group.rows.size() != static_cast<std::size_t>(skarvel::kRowCount))
        Add(problems, where, " has ", std::to_string(group.rows.size()), " rows, the core has ",
            std::to_string(skarvel::kRowCount));

    const int rowCount = std::min(static_cast<int>(group.rows.size()), skarvel::kRowCount);
    for (int i = 0; i < rowCount; ++i) {
        const Row& row = group.rows[static_cast<std::size_t>(i)];
        const std::string rowWhere = where + ", row " + row.label;
        const skarvel::ToleranceRow& core = skarvel::TableRow(i);
        if (row.lower != core.lower)
            Add(problems, rowWhere, ": lower bound ", NumberText(row.lower), ", the core has ",
                NumberText(core.lower));
        if (row.upper != core.upper)
            Add(problems, rowWhere, ": upper bound ", NumberText(row.upper), ", the core has ",
                NumberText(core.upper));
        if (row.rates.size() != static_cast<std::size_t>(skarvel::kGradeCount)) {
            Add(problems, rowWhere, " has ", std::to_string(row.rates.size()), " rates for ",
                std::to_string(skarvel::kGradeCount), " classes");
            continue;
        }
        std::vector<std::string> documentedClasses;
        for (int g = 0; g < skarvel::kGradeCount; ++g) {
            const std::string& rate = row.rates[static_cast<std::size_t>(g)];
            const int percent = skarvel::TableRatePercent(*column, i, g);
            const std::string coreRate =
                percent == 0 ? std::string(kNoEntry) : std::to_string(percent);
            const std::string_view name = skarvel::kClassNames[static_cast<std::size_t>(g)];
            if (rate != coreRate)
                Add(problems, rowWhere, ", ", name, ": documented ", rate, ", the core has ",
                    coreRate);
            if (rate != kNoEntry)
                documentedClasses.emplace_back(name);
        }
        // What a user gets for a torque at either end of the band: the
        // classes with a rate in the row, each at that rate.
        for (const double torque : {Above(row.lower), row.upper}) {
            const auto offered = skarvel::OfferedPrecisionClasses(l, r, torque);
            if (offered != documentedClasses) {
                Add(problems, rowWhere, ": at T = ", NumberText(torque), " N·mm the core offers '",
                    Joined(offered), "', the row has rates for '", Joined(documentedClasses), "'");
                continue;
            }
            for (int g = 0; g < skarvel::kGradeCount; ++g) {
                const std::string& rate = row.rates[static_cast<std::size_t>(g)];
                const auto percent = Number(rate);
                if (!percent) // "—", or a text already reported above
                    continue;
                const auto used = skarvel::LookupVariationRate(l, r, torque, skarvel::kGrades[g]);
                if (used != *percent / 100)
                    Add(problems, rowWhere, ", ", skarvel::kClassNames[static_cast<std::size_t>(g)],
                        ": at T = ", NumberText(torque), " N·mm the core uses ",
                        (used ? NumberText(*used * 100) : "no rate"), " per cent, the row ", rate);
            }
        }
    }
    // Outside the documented bands no class is offered.
    if (!group.rows.empty()) {
        for (const double torque : {group.rows.front().lower, Above(group.rows.back().upper)}) {
            const auto offered = skarvel::OfferedPrecisionClasses(l, r, torque);
            if (!offered.empty())
                Add(problems, where, ": at T = ", NumberText(torque),
                    " N·mm, outside the table, the core offers '", Joined(offered), "'");
        }
    }
    return column;
}

// The catalogue the window's source line names, without its "Source: " label.
std::string CatalogueName() {
    const std::string_view line = WindowText(TextId::Source, Language::English);
    const auto colon = line.find(": ");
    return std::string(colon == std::string_view::npos ? line : line.substr(colon + 2));
}

// Every way the document's section differs from the core, one text each,
// prefixed with the document's name.
std::vector<std::string> DocumentProblems(const Document& document, const std::string& text) {
    std::vector<std::string> problems;
    const auto lines = Section(text, document.format);
    if (!lines) {
        Add(problems, "no section '", kSectionTitle, "'");
    } else {
        std::string section;
        for (const auto& line : *lines)
            section += line + '\n';
        // The formula's constants and the catalogue, as the core and the window have them.
        for (const std::string& needed :
             {std::string("0.05"), std::string("9.807"), CatalogueName()})
            if (section.find(needed) == std::string::npos)
                Add(problems, "the section does not say '", needed, "'");

        const std::vector<Group> groups = ParseTable(*lines, problems);
        std::vector<std::pair<ToleranceColumn, std::string>> seen;
        for (const Group& group : groups) {
            const auto column = CheckGroup(group, problems);
            if (!column)
                continue;
            for (const auto& [other, caption] : seen)
                if (other == *column)
                    Add(problems, "groups '", caption, "' and '", group.caption,
                        "' are the same column group of the core");
            seen.emplace_back(*column, group.caption);
        }
        if (groups.size() != static_cast<std::size_t>(skarvel::kColumnCount))
            Add(problems, "the table has ", std::to_string(groups.size()),
                " column groups, the core has ", std::to_string(skarvel::kColumnCount));
    }
    const std::string prefix = std::string(document.name) + ": ";
    for (auto& problem : problems)
        problem.insert(0, prefix);
    return problems;
}

std::string Listed(const std::vector<std::string>& problems) {
    std::string text;
    for (const auto& problem : problems)
        text += "  " + problem + '\n';
    return text;
}

void PrintTo(const Document& document, std::ostream* out) {
    *out << document.name;
}

class DocumentedTable : public ::testing::TestWithParam<Document> {};

TEST_P(DocumentedTable, MatchesTheCore) {
    const Document& document = GetParam();
    const auto text = ReadFile(document.path);
    ASSERT_TRUE(text) << "cannot read " << document.path;
    const auto problems = DocumentProblems(document, *text);
    EXPECT_TRUE(problems.empty()) << Listed(problems);
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentedTable, ::testing::Values(kReadme, kManPage),
                         [](const ::testing::TestParamInfo<Document>& info) {
                             return info.param.format == Format::Markdown ? "Readme" : "ManPage";
                         });

// A document that drifted from the core, made by one edit of the real text,
// and what the report must say about it.
struct DriftCase {
    const char* name;
    const Document* document;
    const char* from;
    const char* to;
    const char* expected;
};

void PrintTo(const DriftCase& drift, std::ostream* out) {
    *out << drift.name;
}

class Drift : public ::testing::TestWithParam<DriftCase> {};

TEST_P(Drift, IsReportedByCell) {
    const DriftCase& drift = GetParam();
    const auto text = ReadFile(drift.document->path);
    ASSERT_TRUE(text) << "cannot read " << drift.document->path;
    ASSERT_NE(text->find(drift.from), std::string::npos)
        << drift.document->name << " no longer holds '" << drift.from << "': update this case";
    const auto problems =
        DocumentProblems(*drift.document, ReplaceAll(*text, drift.from, drift.to));
    const bool reported = std::any_of(problems.begin(), problems.end(), [&](const auto& problem) {
        return problem.find(drift.expected) != std::string::npos;
    });
    EXPECT_TRUE(reported) << "expected '" << drift.expected << "' among:\n" << Listed(problems);
}

INSTANTIATE_TEST_SUITE_P(
    OneEdit, Drift,
    ::testing::Values(
        DriftCase{"Rate", &kReadme, "| 600 < T ≤ 1000 | 20 | 25 | 30 | 35 | 40 |",
                  "| 600 < T ≤ 1000 | 21 | 25 | 30 | 35 | 40 |",
                  "README.md: group 'L ≤ 4000 mm, L/D ≤ 40', row 600 < T ≤ 1000, C0: "
                  "documented 21, the core has 20"},
        DriftCase{"EntryLeftOut", &kReadme, "| 6300 < T ≤ 10000 | — | 15 | 15 | 20 | 30 |",
                  "| 6300 < T ≤ 10000 | — | — | 15 | 20 | 30 |",
                  "row 6300 < T ≤ 10000: at T = 10000 N·mm the core offers 'C1 C3 C5 C7', the "
                  "row has rates for 'C3 C5 C7'"},
        DriftCase{"RowBound", &kReadme, "| 1000 < T ≤ 2500 | 15 |", "| 1000 < T ≤ 2000 | 15 |",
                  "row 1000 < T ≤ 2000: upper bound 2000, the core has 2500"},
        DriftCase{"RowLeftOut", &kReadme, "| 400 < T ≤ 600 | 25 | 30 | 35 | 40 | — |\n", "",
                  "group 'L ≤ 4000 mm, L/D ≤ 40' has 5 rows, the core has 6"},
        DriftCase{"RatioBound", &kReadme, "40 < L/D ≤ 60:", "40 < L/D ≤ 50:",
                  "group 'L ≤ 4000 mm, 40 < L/D ≤ 50': at L = 4000 mm, L/D = 50.00000000000001 "
                  "the core uses this column group, which the caption excludes"},
        DriftCase{"ClassName", &kReadme, "| T (N·mm) | C0 | C1 | C3 | C5 | C7 |",
                  "| T (N·mm) | C0 | C1 | C2 | C5 | C7 |",
                  "the classes are 'C0 C1 C2 C5 C7', the core's are 'C0 C1 C3 C5 C7'"},
        DriftCase{"Constant", &kReadme, "9.807", "9.81", "the section does not say '9.807'"},
        DriftCase{"ManPageRate", &kManPage, "600 < T \\(<= 1000     30  30  35  40  45",
                  "600 < T \\(<= 1000     30  30  35  40  50",
                  "docs/skarvel-calc.1: group 'L ≤ 4000 mm, 40 < L/D ≤ 60', row 600 < T ≤ "
                  "1000, C7: documented 50, the core has 45"},
        DriftCase{"ManPageLength", &kManPage, "Thread length 4000 < L \\(<= 10000 mm:",
                  "Thread length 4000 < L \\(<= 12000 mm:",
                  "group '4000 < L ≤ 12000 mm': the core has no column group at L = 12000 mm"},
        DriftCase{"ManPageSection", &kManPage, ".SH \"How the figures are computed\"",
                  ".SH \"How it works\"",
                  "docs/skarvel-calc.1: no section 'How the figures are computed'"}),
    [](const ::testing::TestParamInfo<DriftCase>& info) { return info.param.name; });

} // namespace
