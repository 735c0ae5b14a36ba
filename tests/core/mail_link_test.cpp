/*
 * Tests the URL encoding and mailto link building in core, and SendMailTo with the system URL
 * opener replaced. The encoding cases turn punctuation, spaces, line breaks and non-ASCII text
 * into %XX escapes of UTF-8 bytes, with a lone CR or LF becoming CRLF. The link cases check that
 * the address is trimmed and escaped so it cannot add query fields, and that an overlong link is
 * cut without splitting an escape. MailFixture puts a recording opener in place in SetUp and
 * restores the previous one in TearDown; accept_ decides what that opener reports.
 */
#include "core/mail_link.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "platform/os/shell.h"
#include "support/prompt_script.h"

namespace {

TEST(UrlEncode, EveryPartIsEncoded) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // "~" and "/" are escaped too, while "-", "_" and "." stay. Both "\n" and "\r" alone become
    // %0D%0A, and empty input stays empty.
    const Case cases[] = {
        {"Re: A&B", "Re%3A%20A%26B"},
        {"Line 1\r\nLine 2", "Line%201%0D%0ALine%202"},
        {"Line 1\nLine 2\rLine 3", "Line%201%0D%0ALine%202%0D%0ALine%203"},
        {"C:\\temp", "C%3A%5Ctemp"},
        {"M\xC3\xBCller \xC3\x9F", "M%C3%BCller%20%C3%9F"},  // umlauts as UTF-8
        {"50% #1 +x, ok! 'q' \"d\" <a>",
         "50%25%20%231%20%2Bx%2C%20ok%21%20%27q%27%20%22d%22%20%3Ca%3E"},
        {"?cc=x@y&bcc=z", "%3Fcc%3Dx%40y%26bcc%3Dz"},
        {"{}|^~[]`;/$=", "%7B%7D%7C%5E%7E%5B%5D%60%3B%2F%24%3D"},
        {"plain-text_1.0", "plain-text_1.0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::UrlEncode(QString::fromUtf8(c.text)), QString::fromUtf8(c.encoded));
    }
}

TEST(MailToLink, AddressCannotAddFields) {
    struct Case {
        const char* address;
        const char* subject;
        const char* body;
        const char* link;
    };
    // Surrounding spaces are dropped, and "?", "&" and "=" in the address are escaped while "@"
    // stays. An umlaut in the address becomes its UTF-8 escapes.
    const Case cases[] = {
        {"info@praxis.de", "", "", "mailto:info@praxis.de?subject=&body="},
        {" info@praxis.de ", "Termin", "Hallo", "mailto:info@praxis.de?subject=Termin&body=Hallo"},
        {"a@b.de?cc=spy@evil.example", "x", "y",
         "mailto:a@b.de%3Fcc%3Dspy@evil.example?subject=x&body=y"},
        {"a@b.de&bcc=spy@evil.example", "", "",
         "mailto:a@b.de%26bcc%3Dspy@evil.example?subject=&body="},
        {"j\xC3\xBCrgen@b\xC3\xA4"
         "cker.de",
         "", "", "mailto:j%C3%BCrgen@b%C3%A4cker.de?subject=&body="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QString link = core::MailToLink(
            QString::fromUtf8(c.address), QString::fromUtf8(c.subject), QString::fromUtf8(c.body));
        EXPECT_EQ(link, QString::fromUtf8(c.link));
        // The decoded query must hold exactly two "=", for subject and body; a third would mean
        // the address had added a field.
        const QUrl url(link, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.query(QUrl::FullyDecoded).count(QLatin1Char('=')), 2);
    }
}

// A link "mailto:a@b.de?subject=&body=" plus the body.
QString linkWithBody(const QString& body) {
    return core::MailToLink("a@b.de", QString(), body);
}

TEST(MailToLink, LengthLimitCutsAtAWholeCharacter) {
    // head is the link with an empty body, free is the body length that exactly reaches the limit,
    // and room is what stays before the cut mark.
    const QString head = linkWithBody(QString());
    const int free = core::kMailLinkMaxLength - static_cast<int>(head.size());
    const int room = core::kMailLinkMaxLength - static_cast<int>(core::kMailLinkCutMark.size());

    // exactly at the limit: unchanged
    const QString fits = linkWithBody(QString(free, QLatin1Char('x')));
    EXPECT_EQ(fits.size(), core::kMailLinkMaxLength);
    EXPECT_FALSE(fits.endsWith(core::kMailLinkCutMark));

    // one above: cut to the room and marked
    const QString over = linkWithBody(QString(free + 1, QLatin1Char('x')));
    EXPECT_EQ(over.size(), core::kMailLinkMaxLength);
    // Both bodies are all "x", so the cut link equals the first room characters of the fitting one
    // plus the mark.
    EXPECT_EQ(over, fits.left(room) + core::kMailLinkCutMark);

    // a cut that would split an escape keeps the whole escape out
    for (int shift = 0; shift < 12; ++shift) {
        SCOPED_TRACE(shift);
        // The "x" run ends shift characters before room, and each "ü" takes six characters. Twelve
        // shifts therefore place the cut at every offset within two escapes, and kept may drop at
        // most five characters of a partial escape.
        const QString body = QString(room - head.size() - shift, QLatin1Char('x')) +
                             QString(400, QChar(0x00FC));  // each "ü" is %C3%BC
        const QString cut = linkWithBody(body);
        ASSERT_TRUE(cut.endsWith(core::kMailLinkCutMark));
        const QString kept = cut.chopped(core::kMailLinkCutMark.size());
        EXPECT_LE(cut.size(), core::kMailLinkMaxLength);
        EXPECT_GT(kept.size(), room - 6);
        EXPECT_TRUE(kept.endsWith(QStringLiteral("%C3%BC")) || kept.endsWith(QLatin1Char('x')))
            << kept.right(8).toStdString();
        EXPECT_TRUE(QUrl(cut, QUrl::StrictMode).isValid());
    }
}

class MailFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // setUrlOpener returns the opener it replaces, which TearDown restores. accept_ is read at
        // each call, so a test may set it before calling SendMailTo.
        previous_ = os::setUrlOpener([this](const QUrl& url) {
            opened_ << url;
            return accept_;
        });
    }
    void TearDown() override { os::setUrlOpener(previous_); }

    QList<QUrl> opened_;
    bool accept_ = true;
    os::UrlOpener previous_;
};

TEST_F(MailFixture, AddressesThatAreNoAddressesDoNothing) {
    PromptScript prompts;
    // Each address lacks either an "@" or a dot in the part after it, and none may reach the
    // opener.
    for (const char* address : {"", "a@b", "abcd", "info.praxis.de"}) {
        core::SendMailTo(QString::fromUtf8(address), QStringLiteral("s"), QStringLiteral("b"));
    }
    EXPECT_TRUE(opened_.isEmpty());
    core::SendMailTo(QStringLiteral("a@bc"), QStringLiteral("Re: A&B"), QStringLiteral("x"));
    ASSERT_EQ(opened_.size(), 1);
    // The subject is escaped exactly as in the UrlEncode cases.
    EXPECT_EQ(opened_.at(0).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:a@bc?subject=Re%3A%20A%26B&body=x"));
}

TEST_F(MailFixture, NoMailProgramShowsTheErrorBox) {
    // The opener now reports failure, so SendMailTo must show the scripted message; its title and
    // icon are checked afterwards.
    accept_ = false;
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("Error sending email to \"info@praxis.de\""),
                          ui::vbOK);
    core::SendMailTo(QStringLiteral("info@praxis.de"), QString(), QString());
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Error #31"));
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
}

}  // namespace
