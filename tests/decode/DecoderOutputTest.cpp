// What the decoder writes never reaches the terminal the viewer was started
// from as it was written: its standard output goes nowhere, and the filter
// refuses writes there; its standard error reaches the viewer's log,
// bounded, with every control character gone.
#include "DecodeFixture.h"
#include "DecoderMessages.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace {

// This process's standard output and error, sent to a file while it lives.
class CapturedTerminal {
public:
    CapturedTerminal()
    {
        if (!file_.open())
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(STDOUT_FILENO);
        savedErr_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDOUT_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~CapturedTerminal() { restore(); }
    CapturedTerminal(const CapturedTerminal &) = delete;
    CapturedTerminal &operator=(const CapturedTerminal &) = delete;

    // Everything written since, once the terminal is back.
    QByteArray take()
    {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore()
    {
        if (savedOut_ < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, STDOUT_FILENO);
        dup2(savedErr_, STDERR_FILENO);
        close(savedOut_);
        close(savedErr_);
        savedOut_ = savedErr_ = -1;
    }

    QTemporaryFile file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

bool hasControlCharacters(const QByteArray &text)
{
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
            return true;
    // C1 controls as UTF-8, which some terminals obey as well.
    return text.contains("\xc2\x9b") || text.contains("\xc2\x9d");
}

class DecoderOutput : public IsolatedDecode {};

TEST_F(DecoderOutput, NothingReachesTheTerminalRaw)
{
    const struct {
        const char *confinement;
        const char *act;
        DecodeOutcome outcome;
        const char *logged;  // what the log shows of it, if anything
    } cases[] = {
        // The filter refuses the write; unconfined, it goes nowhere.
        {"confined", "write-stdout", DecodeOutcome::Undecodable, nullptr},
        {"filtered", "write-stdout", DecodeOutcome::Undecodable, nullptr},
        {"unconfined", "write-stdout", DecodeOutcome::Loaded, nullptr},
        {"confined", "write-stderr", DecodeOutcome::Loaded, "corvane-decode: ]0;retitled[2J[31mwords on standard error[0m\n"},
        {"unconfined", "write-stderr", DecodeOutcome::Loaded, "corvane-decode: ]0;retitled[2J[31mwords on standard error[0m\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.confinement) + " " + c.act);
        CapturedTerminal terminal;
        const DecodeOutcome outcome = tryHostile(c.confinement, c.act);
        const QByteArray written = terminal.take();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_FALSE(hasControlCharacters(written)) << written.toStdString();
        EXPECT_FALSE(written.contains("words on standard output")) << written.toStdString();
        if (c.logged)
            EXPECT_TRUE(written.contains(c.logged)) << written.toStdString();
        else
            EXPECT_FALSE(written.contains("corvane-decode:")) << written.toStdString();
    }
}

// A decoder that will not stop talking neither stalls on a full pipe nor
// floods the log.
TEST_F(DecoderOutput, ALongOutputIsCutShortAndTheDecoderGoesOn)
{
    CapturedTerminal terminal;
    const DecodeOutcome outcome = tryHostile("confined", "flood-stderr");
    const QByteArray written = terminal.take();
    EXPECT_EQ(outcome, DecodeOutcome::Loaded);
    EXPECT_LE(written.size(), qsizetype(DecoderMessages::kMostBytes + 4096));
    EXPECT_TRUE(written.contains("corvane-decode: " + QByteArray(1023, 'x') + "\n"));
    EXPECT_TRUE(written.contains("corvane-decode: 983040 more bytes not shown\n")) << written.right(200).toStdString();
}

TEST(DecoderMessagesText, OnlyPrintableCharactersAreShown)
{
    const struct {
        QByteArray line;
        QString shown;
    } cases[] = {
        {"plain words", "plain words"},
        {"\x1b[2Jcleared\x07", "[2Jcleared"},
        {"tab\tand\rreturn\b", "tab andreturn"},
        {"C1 \xc2\x9b" "31m csi", "C1 31m csi"},
        {"delete\x7f", "delete"},
        {"Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8e\xa8", QString::fromUtf8("Grüße 🎨")},
        {"not \xff utf-8", QString::fromUtf8("not \xef\xbf\xbd utf-8")},
        {"bidi \xe2\x80\xae" "reversed", "bidi reversed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(printableLine(c.line), c.shown) << c.line.toStdString();
}

} // namespace
