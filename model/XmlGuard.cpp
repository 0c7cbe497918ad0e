#include "model/XmlGuard.h"

namespace smp
{

namespace
{
    using Ptr = juce::String::CharPointerType;

    bool startsWith (Ptr p, const char* literal) noexcept
    {
        for (; *literal != 0; ++literal, ++p)
            if (*p != (juce::juce_wchar) (unsigned char) *literal)
                return false;

        return true;
    }

    // Moves p just past the next `literal`; false when there is none.
    bool skipPast (Ptr& p, const char* literal) noexcept
    {
        const auto found = p.indexOf (juce::CharPointer_ASCII (literal));

        if (found < 0)
            return false;

        p += found + (int) std::strlen (literal);
        return true;
    }

    // Moves p to where the document element starts: past the blanks, comments
    // and processing instructions that the framework's parser skips before it.
    // False when one of them is not closed.
    bool skipProlog (Ptr& p) noexcept
    {
        for (;;)
        {
            while (! p.isEmpty() && p.isWhitespace())
                ++p;

            if (startsWith (p, "<!--"))
            {
                p += 4;

                if (! skipPast (p, "-->"))
                    return false;
            }
            else if (startsWith (p, "<?"))
            {
                p += 2;

                if (! skipPast (p, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }
} // namespace

bool xmlIsTame (const juce::String& text, int maxDepth)
{
    auto p = text.getCharPointer();

    // The framework's parser never finishes an element that holds a processing
    // instruction followed by text. Rather than follow the parser's view of
    // quotes and comments to find out where one would count, no "<?" at all is
    // taken after the prolog: no document this program or the preset formats
    // write holds one there.
    auto body = p;

    if (! skipProlog (body) || body.indexOf (juce::CharPointer_ASCII ("<?")) >= 0)
        return false;

    int depth = 0;

    // The scan must count no lower than the parser would, so whatever it
    // cannot make sense of (a comment, section, tag or quote left open) is
    // refused rather than left for the parser, which may read on past it.
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            p += 4;
            if (! skipPast (p, "-->"))
                return false;
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p += 9;
            if (! skipPast (p, "]]>"))
                return false;
        }
        else if (startsWith (p, "<!"))
        {
            return false;
        }
        else if (startsWith (p, "<?"))
        {
            p += 2;
            if (! skipPast (p, "?>"))
                return false;
        }
        else if (startsWith (p, "</"))
        {
            depth = juce::jmax (0, depth - 1);   // never below the document's own level
            p += 2;
            if (! skipPast (p, ">"))
                return false;
        }
        else
        {
            // A start tag: find its end, stepping over quoted attribute values.
            ++p;
            juce::juce_wchar last = 0;

            for (;;)
            {
                const auto c = *p;

                if (c == 0)
                    return false;

                ++p;

                if (c == '"' || c == '\'')
                {
                    while (! p.isEmpty() && *p != c)
                        ++p;

                    if (p.isEmpty())
                        return false;

                    ++p;
                    last = c;
                    continue;
                }

                if (c == '>')
                    break;

                last = c;
            }

            if (last != '/' && ++depth > maxDepth)
                return false;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    // The framework's parser accepts a document whose last closing tag is cut
    // short, which is how a truncated document usually ends.
    if (! text.trimEnd().endsWithChar ('>') || ! xmlIsTame (text))
        return {};

    return juce::parseXML (text);
}

} // namespace smp
