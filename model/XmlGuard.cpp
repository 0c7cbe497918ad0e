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
}

bool xmlIsTame (const juce::String& text, int maxDepth)
{
    auto p = text.getCharPointer();
    int depth = 0;

    // The scan only has to count no lower than the parser would: anything it
    // cannot make sense of is left for the parser to refuse.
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
                return true;
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p += 9;
            if (! skipPast (p, "]]>"))
                return true;
        }
        else if (startsWith (p, "<!"))
        {
            return false;
        }
        else if (startsWith (p, "<?"))
        {
            p += 2;
            if (! skipPast (p, "?>"))
                return true;
        }
        else if (startsWith (p, "</"))
        {
            depth = juce::jmax (0, depth - 1);   // never below the document's own level
            p += 2;
            if (! skipPast (p, ">"))
                return true;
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
                    return true;

                ++p;

                if (c == '"' || c == '\'')
                {
                    while (! p.isEmpty() && *p != c)
                        ++p;

                    if (p.isEmpty())
                        return true;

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
