/*
 * Draws a list's folders as a treemap and writes the picture to a file. run checks the output name
 * and both sides before it reads the list, so a usage error costs no reading. The list and its
 * facts then become a FolderTree, a node of it is chosen as the top of the picture, and the layout
 * made for that node is written out together with the tree.
 */
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/printer.h"
#include "listfile/factsfile.h"
#include "overview/foldertree.h"
#include "overview/treemappicture.h"

namespace zorvik::cli {

namespace {

/// Larger sides would ask for pictures of gigabytes.
constexpr int largestSide = 16384;

class TreemapCommand final : public Command {
public:
    TreemapCommand()
        : Command("treemap", "draw a list file's treemap as PNG or SVG", "[options] LIST -o FILE",
                  cli_text::treemapDescription(), 1, 1)
    {
        addArgument(QStringLiteral("LIST"), QStringLiteral("the list file to read"));
        // The braces build a list of copies, so addOption is given copies of the members. run
        // still finds the values, because it looks them up through the members' own names.
        for (const QCommandLineOption &option : {m_output, m_width, m_height, m_folder})
            addOption(option);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_output{{QStringLiteral("o"), QStringLiteral("output")},
                                      QStringLiteral("The picture to write: SVG when its name ends in .svg, "
                                                     "else PNG. Required."),
                                      QStringLiteral("FILE")};
    const QCommandLineOption m_width{QStringLiteral("width"), QStringLiteral("The picture's width in pixels (1200)."),
                                     QStringLiteral("PIXELS"), QStringLiteral("1200")};
    const QCommandLineOption m_height{QStringLiteral("height"),
                                      QStringLiteral("The picture's height in pixels (800)."),
                                      QStringLiteral("PIXELS"), QStringLiteral("800")};
    const QCommandLineOption m_folder{QStringLiteral("folder"),
                                      QStringLiteral("Draw only this folder of the list (its path as the "
                                                     "records write it) and what lies below it."),
                                      QStringLiteral("PATH")};
};

TreemapCommand command;

} // namespace

Command &treemapCommand() { return command; }

int TreemapCommand::run(const CommandLine &line)
{
    if (!line.isSet(m_output))
        return line.usageError(cli_text::missingArgument(QStringLiteral("-o FILE")));
    const QString output = line.value(m_output);
    // An option given as an empty text counts as set, so it needs this second test.
    if (output.isEmpty())
        return line.usageError(cli_text::missingArgument(QStringLiteral("-o FILE")));
    // Both arrays hold the width at 0 and the height at 1; treemapPicture is given them in that
    // order.
    int sides[2] = {0, 0};
    const QCommandLineOption *options[2] = {&m_width, &m_height};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        sides[i] = line.value(*options[i]).toInt(&ok);
        // Both ends are allowed: 1 and 16384 pass, while 0, 16385 and "12px" are refused.
        if (!ok || sides[i] < 1 || sides[i] > largestSide) {
            return line.usageError(
                cli_text::badSide(QStringLiteral("--") + options[i]->names().constFirst(), line.value(*options[i]),
                                  largestSide));
        }
    }
    const QString path = line.positional().constFirst();
    const ListArgument list = readListArgument(path, line.prefix());
    // Unlike stats, this stops at a list that broke off: a picture of part of it would look like
    // the whole.
    if (!list.whole)
        return ExitFailed;
    const LoadedFacts facts = loadFactsBeside(path, list.store->count());
    // Facts that were ignored are only reported; the picture is still drawn.
    if (facts.state == FactsState::Ignored && !facts.message.isEmpty())
        printError(line.prefix() + QStringLiteral(": ") + facts.message);
    const FolderTree tree = FolderTree::build(list.store, facts);
    std::uint32_t folder = tree.root();
    if (line.isSet(m_folder)) {
        // Node paths are compared byte for byte with the UTF-8 form of the option, so another case
        // or an added slash at the end names a different folder.
        const QByteArray wanted = line.value(m_folder).toUtf8();
        const auto nodes = tree.nodes();
        std::uint32_t found = 0;
        // Needed beside found, because 0 is a valid node index as well as the starting value. It
        // also ends the loop at the first match.
        bool known = false;
        for (std::uint32_t i = 0; i < nodes.size() && !known; ++i) {
            if (nodes[i].path == std::string_view(wanted.constData(), std::size_t(wanted.size()))) {
                found = i;
                known = true;
            }
        }
        if (!known) {
            printError(line.prefix() + QStringLiteral(": ") + cli_text::noSuchFolder(path, line.value(m_folder)));
            return ExitFailed;
        }
        // Positions in nodes() serve as node numbers, the same kind of value that root() returns.
        folder = found;
    }
    const TreemapPicture picture = treemapPicture(tree, folder, sides[0], sides[1]);
    if (const Status written = writeTreemapPicture(output, tree, picture); !written) {
        printError(line.prefix() + QStringLiteral(": ") + written.failure().reason);
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace zorvik::cli
