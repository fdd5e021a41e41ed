/*
 * Describes the command line to CLI11, parses it and turns the outcome into Options and a
 * ParseResult. Some options are bound straight to their field in Options; the others land in local
 * strings and are copied after the parse if they were given. Rules that join several options are
 * checked after the parse as well. The caller should use the options only on Run, since a Usage
 * result can leave them partly filled; on Run the message is not touched.
 */
#include "Options.h"

#include <CLI/CLI.hpp>

namespace brv::report {

ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& message) {
    CLI::App app{
        "brv-report: the total machining error of batches of parts, from files, without a window.\n"
        "Each batch is computed exactly as the BRV window computes it (same number rule, statistics,\n"
        "number texts and chart), with capability figures (Pp, Ppk, expected shares outside the\n"
        "limits, Shapiro-Wilk) besides.",
        "brv-report"};
    // This text is written out by hand: the 15..25 here does not follow FewestSizes and MostSizes,
    // so a change of those limits, of the input forms or of the exit status has to be repeated
    // here.
    app.footer(
        "\nInput forms, told apart by content:\n"
        "  rows    one batch per row: identification;Dmin;Dmax;D1;...;Dn (n 15..25), cells separated by ';'\n"
        "          or a tab and quoted as spreadsheets quote them; a first row without a number for Dmin is a\n"
        "          header; lines starting with # are comments\n"
        "  column  one size per line; give --dmin and --dmax (and --id, else the file's name)\n"
        "A first line without a separator above the rows (a title) or a sep=; line is skipped.\n"
        "A line '#stage: LABEL' (or '#етап: LABEL') starts a stage: the batches after it, up to the next\n"
        "such line, carry LABEL, and --control-charts computes the limits of each stage apart.\n"
        "Numbers take a comma or a point. Text is UTF-8 (a byte that is not is replaced and named in a\n"
        "warning), UTF-16 (by its byte-order mark or its high bytes), or Windows-1251 when its first non-ASCII\n"
        "bytes are no UTF-8 or make Cyrillic words only as Windows-1251.\n"
        "No output overwrites an input, whatever the path's spelling or links; a report on standard output\n"
        "replaces the text output there (with --format it is refused).\n"
        "History: --history DB keeps every batch done (its texts, stage, file and line, station, time) in an SQLite\n"
        "file or a PostgreSQL database that several stations share; a batch already there is not added again, and\n"
        "the counts go to standard error. Give PostgreSQL passwords in ~/.pgpass, a service file or PGPASSWORD,\n"
        "never in the URI. --format rows writes batches back in the rows format, stage lines included.\n"
        "Exit status: 0 every batch done, 1 some batch refused or ended by a fault or an input without a batch,\n"
        "2 bad usage, a file that cannot be read or written, an output refused, or a history that cannot be\n"
        "opened or added to.");
    // CLI11 keeps a reference to this string and writes to it during the parse. Without --format
    // the starting value stays and becomes Format::Text below.
    std::string format = "text";
    // The files are not marked as required, because --history alone is a complete command; the
    // check after the parse covers the case where both are absent.
    app.add_option("files", options.Files, "input files; - is standard input")->type_name("FILE");
    auto* formatOption =
        app.add_option("--format", format, "output on standard output: text (default), json, csv, or rows (the input format)")
            ->check(CLI::IsMember({"text", "json", "csv", "rows"}));
    // An empty string cannot tell an absent option from an empty value, so the option pointers are
    // kept and asked after the parse. The strings must live until then, as the app refers to them.
    std::string png, pdf, dmin, dmax, id;
    auto* pngOption = app.add_option("--png", png, "write each batch's chart as DIR/<row>-<identification>.png")->type_name("DIR");
    auto* pdfOption = app.add_option("--pdf", pdf, "write a printable report, one A4 page per batch")->type_name("FILE");
    auto* dminOption = app.add_option("--dmin", dmin, "lower limit size Dmin for a column of sizes")->type_name("SIZE");
    auto* dmaxOption = app.add_option("--dmax", dmax, "upper limit size Dmax for a column of sizes")->type_name("SIZE");
    auto* idOption = app.add_option("--id", id, "identification for a column of sizes (default: the file's name)")->type_name("TEXT");
    app.add_flag("-q,--quiet", options.Quiet, "no progress line on a terminal");
    app.add_flag("--control-charts", options.ControlCharts,
                 "report per series (the batches with equal Dmin and Dmax): X-bar and S control charts, Nelson's\n"
                 "rules, Cp, Cpk, Pp, Ppk with 95 % intervals; --png writes each series' charts and histogram,\n"
                 "--pdf a summary page per series before the batches' pages");
    std::string history;
    auto* historyOption = app.add_option("--history", history,
                                         "with input files, add every batch done to the history DB (each file all or nothing); without, "
                                         "report the history's batches in the order added. DB: an SQLite file (created on first use) or a "
                                         "postgresql:// URI")
                              ->type_name("DB");
    // Bound directly, without a local string: an absent option leaves Station empty, which already
    // stands for the default.
    app.add_option("--station", options.Station, "the measuring station named with the batches added (default: the host name)")
        ->type_name("NAME");
    app.set_version_flag("--version", std::string("brv-report ") + BRV_VERSION, "print the version and exit");
    // "-" is a file name here, not an option.
    app.allow_extras(false);
    // Options may stand after file names too, as in "brv-report in.csv --format csv".
    app.positionals_at_end(false);

    // CLI11 reports help, version and errors alike by throwing. CallForHelp and CallForVersion
    // derive from ParseError, so their handlers must come first, or --help would end as Usage.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        return ParseResult::Help;
    } catch (const CLI::CallForVersion& version) {
        // The exception carries the version text itself. Help is returned for it too, since the
        // caller has just a text to print in both cases.
        message = version.what();
        message += '\n';
        return ParseResult::Help;
    } catch (const CLI::ParseError& error) {
        message = "brv-report: ";
        message.append(error.what()).append("\nRun with --help for more information.");
        return ParseResult::Usage;
    }
    // An option pointer tests true when the option was on the command line. So "brv-report
    // --history h.db" passes without a file, while "brv-report" alone is refused.
    if (options.Files.empty() && !*historyOption) {
        message = "brv-report: files is required (or --history to report a history)\nRun with --help for more information.";
        return ParseResult::Usage;
    }
    if (*historyOption) options.History = history;
    // IsMember has already refused other words during the parse, so the last branch is reached by
    // "text" alone, whether typed or left as the starting value.
    options.OutputFormat = format == "json" ? Format::Json : format == "csv" ? Format::Csv : format == "rows" ? Format::Rows : Format::Text;
    // "--format text" and no --format at all both give Format::Text; this count is what tells them
    // apart.
    options.FormatGiven = formatOption->count() > 0;
    // CLI11 accepts the two options separately, so the pair is refused here, once OutputFormat is
    // known.
    if (options.OutputFormat == Format::Rows && options.ControlCharts) {
        message = "brv-report: --format rows writes the batches themselves, not series; it does not go with --control-charts";
        return ParseResult::Usage;
    }
    // PngDirectory and PdfFile stay without a value unless their option was given, so having a
    // value means that the output was asked for.
    if (*pngOption) options.PngDirectory = png;
    if (*pdfOption) options.PdfFile = pdf;
    // The limits are passed on as typed. Whether they are numbers is not checked here: "--dmin
    // abc" still returns Run.
    if (*dminOption) options.Column.LowerLimit = dmin;
    if (*dmaxOption) options.Column.UpperLimit = dmax;
    if (*idOption) options.Column.Identification = id;
    return ParseResult::Run;
}

}  // namespace brv::report
