/*
 * Turns the command tree of the CLI app into shell completions and a man page, and puts the app's
 * help into Japanese. GenerateFromTable flattens the tree into rows, one for each command with the
 * program itself first, and passes them to the generator for the wanted kind. The three shell
 * generators take their word lists from WordsOf, so they agree on which options take a value and
 * which values are files. LocalizeHelp is separate: it changes the app's labels and groups in
 * place. Both see just the commands already added to the app when they are called.
 */
#include "cli/HelpTable.h"

#include <sstream>
#include <vector>

#include "cli/CliCommon.h"

namespace
{

const char* const OptionsGroup = "オプション";
const char* const CommandsGroup = "コマンド";

// One row of the table, as the generated texts need it.
struct OptionRow {
    std::vector<std::string> Names; // "-h", "--help"
    std::string Value;              // the value's kind ("FILE", "INT"); empty for a flag
    bool File = false;              // the value (or the argument) names a file
    bool List = false;              // an argument that takes several
    bool Required = false;
    std::string Description;
};

// One command with its nested commands by name only; each of those has a row of its own further
// down the table. The lists keep the order in which the app returns them.
struct CommandRow {
    std::string Path; // "" for the program, "journal add" for a nested command
    std::string Description;
    std::vector<OptionRow> Options;     // without the help flag, which every command has
    std::vector<OptionRow> Positionals; // Names holds the one name ("FILE")
    std::vector<std::pair<std::string, std::string>> Commands; // name, description
};

// Judges by wording, so the description of an option or argument steers its completion: one that
// mentions ファイル, FILE or .toml makes the shells offer file names, whatever the kind of the value.
bool NamesAFile(const std::string& value, const std::string& description)
{
    return value == "FILE" || description.find("ファイル") != std::string::npos ||
           description.find("FILE") != std::string::npos ||
           description.find(".toml") != std::string::npos;
}

OptionRow RowOf(const CLI::Option& option)
{
    OptionRow row;
    row.Description = option.get_description();
    row.Required = option.get_required();
    // CLI11 gives an argument without an upper limit this maximum or more; one limited to a few
    // values does not count as a list.
    row.List = option.get_expected_max() >= CLI::detail::expected_max_vector_size;
    // A positional has one bare name and no dashes. Its File mark is judged by that name, such as
    // FILE, and its Value stays empty.
    if (!option.nonpositional()) {
        row.Names.push_back(option.get_name());
        row.File = NamesAFile(option.get_name(), row.Description);
        return row;
    }
    // CLI11 keeps the names without their dashes, which are put back here: "h" becomes "-h" and
    // "help" becomes "--help". Later code relies on the dashes to tell short names from long ones.
    for (const std::string& name : option.get_snames())
        row.Names.push_back("-" + name);
    for (const std::string& name : option.get_lnames())
        row.Names.push_back("--" + name);
    // A flag has no value and no kind (as the help prints it).
    if (option.get_type_size() != 0) {
        const std::string kind = option.get_type_name();
        // CLI11 appends the text of a validator after a colon, so "INT:POSITIVE" is cut to "INT".
        // Without a colon, find gives npos and the whole kind is kept.
        row.Value = kind.substr(0, kind.find(':'));
        row.File = !row.Value.empty() && NamesAFile(row.Value, row.Description);
    }
    return row;
}

// Adds the row of a command before those of its children, so rows[0] is the program, which Man
// depends on. Paths grow on the way down: "" for the program, then "journal", then "journal add".
void Collect(const CLI::App& app, const std::string& path, std::vector<CommandRow>& rows)
{
    CommandRow row;
    row.Path = path;
    row.Description = app.get_description();
    for (const CLI::Option* option : app.get_options()) {
        // The help flag is left out here, and each generator writes it in by itself.
        if (option == app.get_help_ptr())
            continue;
        (option->nonpositional() ? row.Options : row.Positionals).push_back(RowOf(*option));
    }
    // CLI11 keeps option groups as subcommands without a name; they are no commands to type and
    // get no row.
    const auto commands =
        app.get_subcommands([](const CLI::App* c) { return !c->get_name().empty(); });
    for (const CLI::App* command : commands)
        row.Commands.emplace_back(command->get_name(), command->get_description());
    rows.push_back(row);
    for (const CLI::App* command : commands)
        Collect(*command, path.empty() ? command->get_name() : path + " " + command->get_name(),
                rows);
}

std::vector<CommandRow> Table(const CLI::App& app)
{
    std::vector<CommandRow> rows;
    Collect(app, "", rows);
    return rows;
}

// A text in single quotes for bash, zsh and fish.
std::string Quoted(const std::string& text)
{
    // A single quote cannot stand inside single quotes, so it closes the text, adds an escaped
    // quote and opens the text again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Adds no quotes, so the words must hold no spaces or shell characters of their own. It is used
// for command and option names, not for descriptions.
std::string Joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// The word lists of one row. FileValued is a part of Valued, since RowOf marks an option's value
// as a file only when the option has a value.
struct Words {
    std::vector<std::string> Commands, Options, Valued, FileValued;
    bool Files = false;
};

Words WordsOf(const CommandRow& row)
{
    Words words;
    for (const auto& [name, description] : row.Commands)
        words.Commands.push_back(name);
    words.Options = {"-h", "--help"};
    for (const OptionRow& option : row.Options)
        for (const std::string& name : option.Names) {
            words.Options.push_back(name);
            if (!option.Value.empty())
                words.Valued.push_back(name);
            if (option.File)
                words.FileValued.push_back(name);
        }
    // One file argument is enough to offer files at each argument position of the command.
    for (const OptionRow& positional : row.Positionals)
        words.Files = words.Files || positional.File;
    return words;
}

// Writes two shell functions: a table with one case for each command path, made from the rows, and
// a fixed function that walks the typed words through that table.
std::string Bash(const std::vector<CommandRow>& rows)
{
    std::ostringstream out;
    out << "# bash completion for tessaryn-cli, made from its command table\n"
           "# (tessaryn-cli --generate bash)\n\n"
           "# The words of command $1: commands, options, options with a value, options whose\n"
           "# value is a file, and whether its arguments are files.\n"
           "_tessaryn_cli_table()\n{\n    case $1 in\n";
    for (const CommandRow& row : rows) {
        const Words words = WordsOf(row);
        // The variables are set without "local" on purpose: in bash they land in the locals of the
        // calling _tessaryn_cli. A new variable here must be declared there too, or it leaks into
        // the user's shell.
        out << "    " << Quoted(row.Path) << ")\n"
            << "        subs=" << Quoted(Joined(words.Commands)) << "\n"
            << "        opts=" << Quoted(Joined(words.Options)) << "\n"
            << "        valued=" << Quoted(Joined(words.Valued)) << "\n"
            << "        fileopts=" << Quoted(Joined(words.FileValued)) << "\n"
            << "        files=" << (words.Files ? 1 : 0) << " ;;\n";
    }
    // Walks the words before the cursor. A word after an option with a value is skipped, so a
    // value spelled like a command does not change the path. In "--seed 1 journal stats --by", the
    // 1 is skipped, the path becomes "journal stats" and --by is left as the previous word. The
    // parent's options must be saved before the next table call, which overwrites them. The spaces
    // around lists and words make whole words match. Once the previous word wants a value, nothing
    // but file names is offered.
    out << "    esac\n}\n\n"
           "_tessaryn_cli()\n{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    local path='' subs opts valued fileopts files word i\n"
           "    # A command also takes the options of the commands above it.\n"
           "    local upopts='' upvalued='' upfileopts=''\n"
           "    _tessaryn_cli_table ''\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        word=${COMP_WORDS[i]}\n"
           "        if [[ \" $valued $upvalued \" == *\" $word \"* ]]; then\n"
           "            ((i++))\n"
           "        elif [[ \" $subs \" == *\" $word \"* ]]; then\n"
           "            upopts+=\" $opts\" upvalued+=\" $valued\" upfileopts+=\" $fileopts\"\n"
           "            path=${path:+$path }$word\n"
           "            _tessaryn_cli_table \"$path\"\n"
           "        fi\n"
           "    done\n"
           "    COMPREPLY=()\n"
           "    if ((COMP_CWORD > 1)) && [[ \" $valued $upvalued \" == *\" $prev \"* ]]; then\n"
           "        [[ \" $fileopts $upfileopts \" == *\" $prev \"* ]] &&\n"
           "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "        return 0\n"
           "    fi\n"
           "    if [[ $cur == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$opts $upopts\" -- \"$cur\" | sort -u)\n"
           "        return 0\n"
           "    fi\n"
           "    mapfile -t COMPREPLY < <(compgen -W \"$subs\" -- \"$cur\")\n"
           "    if ((files)); then\n"
           "        mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "    fi\n"
           "    return 0\n"
           "}\n"
           "complete -o filenames -F _tessaryn_cli tessaryn-cli\n";
    return out.str();
}

// zsh's _describe entries: "name:description", the colons of the name escaped.
std::string Described(const std::string& name, const std::string& description)
{
    return Quoted(name + ":" + description);
}

// Follows the same plan as Bash, a table and a walking function, but with zsh arrays whose entries
// for commands and options carry their descriptions.
std::string Zsh(const std::vector<CommandRow>& rows)
{
    std::ostringstream out;
    out << "#compdef tessaryn-cli\n"
           "# zsh completion for tessaryn-cli, made from its command table\n"
           "# (tessaryn-cli --generate zsh)\n\n"
           "_tessaryn_cli_table() {\n  case $1 in\n";
    for (const CommandRow& row : rows) {
        const Words words = WordsOf(row);
        out << "  (" << Quoted(row.Path) << ")\n    subs=(";
        for (const auto& [name, description] : row.Commands)
            out << " " << Described(name, description);
        // Collect dropped the help flag, so it is added by hand, here in its long form only.
        out << " )\n    opts=( " << Described("--help", "このヘルプを表示して終了する");
        for (const OptionRow& option : row.Options)
            for (const std::string& name : option.Names)
                out << " " << Described(name, option.Description);
        // These two lists hold bare names without descriptions, because the walking function looks
        // words up in them by exact match.
        out << " )\n    valued=( " << Joined(words.Valued) << " )\n"
            << "    fileopts=( " << Joined(words.FileValued) << " )\n"
            << "    files=" << (words.Files ? 1 : 0) << " ;;\n";
    }
    // zsh counts words from 1, so the walk starts at 2, after the program name. The variable is
    // called cmdpath because zsh ties `path` to PATH. (Ie) finds an exact entry and gives 0 when
    // there is none; subs entries look like "name:description", so there the word is matched with
    // ":*" after it and its pattern characters quoted. The parent's --help is dropped from upopts,
    // as the command's own opts already hold one.
    out << "  esac\n}\n\n"
           "_tessaryn_cli() {\n"
           "  local cmdpath='' word prev files i\n"
           "  local -a subs opts valued fileopts upopts upvalued upfileopts\n"
           "  _tessaryn_cli_table ''\n"
           "  for (( i = 2; i < CURRENT; i++ )); do\n"
           "    word=${words[i]}\n"
           "    if (( ${valued[(Ie)$word]} || ${upvalued[(Ie)$word]} )); then\n"
           "      (( i++ ))\n"
           "    elif (( ${subs[(I)${(b)word}:*]} )); then\n"
           "      upopts+=( ${opts:#--help:*} ) upvalued+=( $valued ) upfileopts+=( $fileopts )\n"
           "      cmdpath=${cmdpath:+$cmdpath }$word\n"
           "      _tessaryn_cli_table $cmdpath\n"
           "    fi\n"
           "  done\n"
           "  prev=${words[CURRENT-1]}\n"
           "  if (( CURRENT > 2 )) && (( ${valued[(Ie)$prev]} || ${upvalued[(Ie)$prev]} )); then\n"
           "    if (( ${fileopts[(Ie)$prev]} || ${upfileopts[(Ie)$prev]} )); then\n"
           "      _files\n"
           "    else\n"
           "      _message 'value'\n"
           "    fi\n"
           "    return\n"
           "  fi\n"
           "  if [[ $PREFIX == -* ]]; then\n"
           "    _describe -t options 'option' opts -- upopts\n"
           "    return\n"
           "  fi\n"
           "  (( $#subs )) && _describe -t commands 'command' subs\n"
           "  (( files )) && _files\n"
           "}\n\n"
           "_tessaryn_cli \"$@\"\n";
    return out.str();
}

// The fish functions that tell which command the words typed so far name; `valued` are the
// options that take the next word as their value.
void FishPathFunctions(const std::vector<std::string>& valued, std::ostream& out)
{
    // Prints the path of the command typed so far, skipping the word after each option that takes
    // a value. One list of such options serves all commands, so an option name must take a value
    // in each command that has it or in none. __tessaryn_cli_at wants the exact path, while
    // __tessaryn_cli_under also accepts longer ones: "journal" covers "journal add", the space in
    // the pattern keeps out a name that merely begins the same, and an empty path covers
    // everything.
    out << "# The command the words so far name: \"\", \"journal\", \"journal add\", ...\n"
           "function __tessaryn_cli_path\n"
           "    set -l path ''\n"
           "    set -l skip 0\n"
           "    set -l valued "
        << Joined(valued)
        << "\n"
           "    for word in (commandline -opc)[2..-1]\n"
           "        if test $skip = 1\n"
           "            set skip 0\n"
           "        else if contains -- $word $valued\n"
           "            set skip 1\n"
           "        else if contains -- $word (string split ' ' -- (__tessaryn_cli_subs "
           "\"$path\"))\n"
           "            set path (string trim -- \"$path $word\")\n"
           "        end\n"
           "    end\n"
           "    echo $path\n"
           "end\n\n"
           "function __tessaryn_cli_at -a want\n"
           "    set -l path (__tessaryn_cli_path)\n"
           "    test \"$path\" = \"$want\"\n"
           "end\n\n"
           "# At the command `want` or one below it, whose options it also takes.\n"
           "function __tessaryn_cli_under -a want\n"
           "    set -l path (__tessaryn_cli_path)\n"
           "    test -z \"$want\"; or test \"$path\" = \"$want\"; or string match -q -- \"$want "
           "*\" \"$path\"\n"
           "end\n\n";
}

// One command's completions: its subcommands, its options and whether it takes files.
void FishRowCompletions(const CommandRow& row, std::ostream& out)
{
    // Quoted twice: the inner quotes keep a path such as "journal add" one argument of the
    // function, and the outer ones make the whole condition one word for -n.
    const std::string at = Quoted("__tessaryn_cli_at " + Quoted(row.Path));
    const std::string under = Quoted("__tessaryn_cli_under " + Quoted(row.Path));
    for (const auto& [name, description] : row.Commands)
        out << "complete -c tessaryn-cli -n " << at << " -a " << Quoted(name) << " -d "
            << Quoted(description) << "\n";
    // Options are tied to `under`, so they are still offered below their command; subcommands and
    // files are tied to `at`, the command itself.
    for (const OptionRow& option : row.Options) {
        out << "complete -c tessaryn-cli -n " << under;
        // A name of two characters is a short one: "-h" gives "-s h", and "--seed" gives "-l
        // seed".
        for (const std::string& name : option.Names)
            out << (name.size() == 2 ? " -s " + name.substr(1) : " -l " + name.substr(2));
        // Both forms demand a value. -F offers files in spite of the general -f that Fish writes,
        // and -x offers none.
        if (!option.Value.empty())
            out << (option.File ? " -r -F" : " -x");
        out << " -d " << Quoted(option.Description) << "\n";
    }
    if (WordsOf(row).Files)
        out << "complete -c tessaryn-cli -n " << at << " -F\n";
}

// Puts the fish script together: the subcommands by path, the path functions, then the completions
// of each row.
std::string Fish(const std::vector<CommandRow>& rows)
{
    std::ostringstream out;
    std::vector<std::string> valued;
    // Names shared by several commands are repeated in the list, which does not matter, since the
    // script only asks whether a word is in it.
    for (const CommandRow& row : rows)
        for (const std::string& name : WordsOf(row).Valued)
            valued.push_back(name);
    out << "# fish completion for tessaryn-cli, made from its command table\n"
           "# (tessaryn-cli --generate fish)\n\n"
           "function __tessaryn_cli_subs -a path\n    switch $path\n";
    // A command without subcommands gets no case, so the function prints nothing for it and the
    // path stops growing there.
    for (const CommandRow& row : rows)
        if (!row.Commands.empty())
            out << "        case " << Quoted(row.Path) << "\n            echo "
                << Joined(WordsOf(row).Commands) << "\n";
    out << "    end\nend\n\n";
    FishPathFunctions(valued, out);
    // Files are turned off for the whole program first; rows that take files turn them on again
    // with -F. The help flag has no condition, so it is offered at each command.
    out << "complete -c tessaryn-cli -f\n"
           "complete -c tessaryn-cli -s h -l help -d "
        << Quoted("このヘルプを表示して終了する") << "\n";
    for (const CommandRow& row : rows)
        FishRowCompletions(row, out);
    return out.str();
}

// A text for roff: backslashes and minus signs escaped, a line never starting with a dot.
std::string Roff(const std::string& text)
{
    std::string out;
    // One pass over the plain text, so the backslashes added here are not escaped again: "--cond"
    // becomes "\-\-cond". Text that has been through here must not go through a second time.
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // roff reads a line that begins with a dot or a quote as a request. The zero-width \& in front
    // lets a text such as ".toml" print as it is.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

// Names in bold, the kind of value in italics: "--settings" with FILE gives "\fB\-\-settings\fR
// \fIFILE\fR". Each font change is closed by \fR, so that the text after it is plain again.
std::string OptionUsage(const OptionRow& option)
{
    std::string names;
    for (const std::string& name : option.Names)
        names += (names.empty() ? "\\fB" : "\\fR, \\fB") + Roff(name);
    names += "\\fR";
    if (!option.Value.empty())
        names += " \\fI" + option.Value + "\\fR";
    return names;
}

// A required FILE that may repeat is shown as FILE..., an optional one as [FILE...]. RowOf gives
// each positional exactly one name, so Names[0] exists.
std::string PositionalUsage(const OptionRow& positional)
{
    std::string text = "\\fI" + Roff(positional.Names[0]) + "\\fR";
    if (positional.List)
        text += "...";
    return positional.Required ? text : "[" + text + "]";
}

// After .TP, roff takes the next line as the tag and what follows as its indented text, so the
// usage has to stay on one line. It serves both the commands and, with rows[0], the global
// options.
void ManOptions(std::ostringstream& out, const CommandRow& row)
{
    for (const OptionRow& positional : row.Positionals)
        out << ".TP\n"
            << PositionalUsage(positional) << "\n"
            << Roff(positional.Description) << "\n";
    for (const OptionRow& option : row.Options)
        out << ".TP\n"
            << OptionUsage(option) << (option.Required ? " (必須)" : "") << "\n"
            << Roff(option.Description) << "\n";
}

// The page after the commands: what does not come from the table.
const char* const ManTail = R"(.SH EXIT STATUS
.TP
.B 0
成功しました。
.TP
.B 1
データの誤り: 読めないファイル、UTF\-8 で保存された機種ファイル、ない機種、数値でない値、
書き込めない標準出力など。
.TP
.B 2
使い方の誤り: 不明なコマンドやオプション、足りない値や誤った値。
.PP
メッセージは日本語で標準エラー出力に出し、
.RB \(lq tessaryn\-cli: \(rq
で始まります。
機種ファイルの読み飛ばした行の報告だけは
.IR PATH : N ": " 理由
の形です。
.SH FILES
.TP
.I Tsryn.ini
設定ファイル。実行ファイルの隣にあればそれを使います (持ち運べるフォルダ、ビルドの
.IR bin/ )。
なければ
.IR $XDG_CONFIG_HOME/tessaryn/Tsryn.ini
(既定は
.IR ~/.config/tessaryn/Tsryn.ini )
です。
.B \-\-settings
で別のファイルを指定できます (ファイルがなければ誤り)。
.TP
.I $XDG_DATA_HOME/tessaryn/
ユーザーのデータ (既定は
.IR ~/.local/share/tessaryn/ ):
ウィンドウ版の初回起動が写したサンプルと、稼働記録
.IR journal.sqlite 。
.TP
.I /usr/share/tessaryn/samples/
インストールしたサンプル。
ウィンドウ版の初回起動の前は、
そのライブラリをメモリの上だけで表示します (ファイルは作りません)。
.SH ENVIRONMENT
.TP
.B XDG_CONFIG_HOME
設定ファイルのフォルダの親 (未設定、空、絶対パスでないときは
.IR ~/.config )。
.TP
.B XDG_DATA_HOME
データのフォルダの親 (同じく
.IR ~/.local/share )。
.TP
.B HOME
上の既定のフォルダの基点。
.SH EXAMPLES
.nf
tessaryn\-cli list ~/.local/share/tessaryn/standard.txt
tessaryn\-cli \-\-seed 1 simulate standard.txt 機種名 \-\-mode 0
tessaryn\-cli check /usr/share/tessaryn/samples/sheets.toml
tessaryn\-cli journal stats \-\-by month
.fi
.SH SEE ALSO
.BR tessaryn (1)
)";

// Needs at least the program's row, which Table always supplies. The sections up to the global
// options are made from the rows, and ManTail follows unchanged. A full stop is added after the
// description of the program and of each command, so those texts should be written without one.
std::string Man(const std::vector<CommandRow>& rows)
{
    std::ostringstream out;
    // TSR_VERSION must be a macro for a string literal, because it is joined to the literals
    // around it at compile time.
    out << ".\\\" Made from the command table of tessaryn-cli (tessaryn-cli --generate man).\n"
           ".TH TESSARYN-CLI 1 \"\" \"Tessaryn " TSR_VERSION "\" \"User Commands\"\n"
           ".\\\" Japanese has no spaces to stretch: lines are left-aligned.\n"
           ".ad l\n"
           ".SH NAME\n"
           "tessaryn-cli \\- Tessaryn のコマンドライン版: パチンコ機種の時給、ボーダー、期待値\n"
           ".SH SYNOPSIS\n"
           ".B tessaryn-cli\n"
           ".RI [ 共通オプション ]\n"
           ".I コマンド\n"
           ".RI [ オプション ]\n"
           ".RI [ 引数 ...]\n"
           ".br\n"
           ".B tessaryn-cli\n"
           ".BR \\-\\-help \" | \" \\-\\-version\n"
           ".SH DESCRIPTION\n"
        << Roff(rows[0].Description) << "。\n"
        << ".PP\n"
           "機種ファイルと設定ファイルは Shift\\-JIS (CP932) で読み、結果は UTF\\-8 で出します。\n"
           "設定ファイルや機種ファイルを書き換えることはありません。\n"
           "どのコマンドも\n"
           ".B \\-\\-help\n"
           "で自分のオプションを表示します。\n"
           ".SH COMMANDS\n";
    // Starts at 1, since the program's own options go under GLOBAL OPTIONS below. The table is
    // flat, so nested commands get sections of their own right after their parent.
    for (size_t i = 1; i < rows.size(); ++i) {
        const CommandRow& row = rows[i];
        std::string usage = "tessaryn\\-cli " + Roff(row.Path);
        if (!row.Options.empty())
            usage += " [オプション]";
        for (const OptionRow& positional : row.Positionals)
            usage += " " + PositionalUsage(positional);
        if (!row.Commands.empty())
            usage += " \\fIコマンド\\fR";
        // The quotes keep a path with a space, such as "journal add", one argument of .SS.
        out << ".SS \"" << Roff(row.Path) << "\"\n"
            << ".B " << usage << "\n.PP\n"
            << Roff(row.Description) << "。\n";
        if (!row.Commands.empty()) {
            out << "コマンド:";
            // .BR sets its arguments in bold and roman by turns, so the comma follows the bold
            // name in plain type. The last name gets no comma and is recognised by its address,
            // which works because the loop binds references; with copies the addresses would never
            // be equal.
            for (const auto& [name, description] : row.Commands)
                out << "\n.BR " << Roff(name) << (&name == &row.Commands.back().first ? "" : " ,");
            out << "\n";
        }
        ManOptions(out, row);
    }
    out << ".SH GLOBAL OPTIONS\n"
           "コマンドの前にも後にも書けます。\n";
    ManOptions(out, rows[0]);
    // Written by hand because Collect leaves the help flag out of the rows.
    out << ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nこのヘルプを表示して終了します。\n";
    out << ManTail;
    return out.str();
}

// Moves the options and commands that are still in CLI11's default groups to the Japanese ones,
// then does the same for each subcommand. A group that a command chose for itself is kept.
void LocalizeCommand(CLI::App& app)
{
    if (CLI::Option* help = app.get_help_ptr())
        help->group(OptionsGroup);
    for (CLI::Option* option : app.get_options())
        if (option->get_group() == "Options")
            option->group(OptionsGroup);
    // The overload with a filter returns the declared subcommands. Without arguments,
    // get_subcommands would return only those parsed from the command line.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        if (command->get_group() == "Subcommands")
            command->group(CommandsGroup);
        LocalizeCommand(*command);
    }
}

} // namespace

// Call it after the commands have been added, since it regroups only what the app already holds.
// The labels are set on the app's formatter object, which CLI11 passes on to subcommands when they
// are created.
void LocalizeHelp(CLI::App& app)
{
    auto formatter = app.get_formatter();
    formatter->label("Usage", "使い方");
    formatter->label("OPTIONS", "オプション");
    formatter->label("SUBCOMMAND", "コマンド");
    formatter->label("SUBCOMMANDS", "コマンド");
    formatter->label("Positionals", "引数");
    formatter->label("REQUIRED", "(必須)");
    formatter->label("Needs", "必要");
    formatter->label("Excludes", "併用不可");
    formatter->label("Env", "環境変数");
    LocalizeCommand(app);
}

// The kinds are compared exactly, in lower case; any other kind produces no text, and it is up to
// the caller to notice that.
std::string GenerateFromTable(const CLI::App& app, const std::string& kind)
{
    const std::vector<CommandRow> rows = Table(app);
    if (kind == "bash")
        return Bash(rows);
    if (kind == "zsh")
        return Zsh(rows);
    if (kind == "fish")
        return Fish(rows);
    if (kind == "man")
        return Man(rows);
    return "";
}
