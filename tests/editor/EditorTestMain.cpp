#include "../FreshHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    // Whatever a test left open (a menu, a prompt) is closed before the next
    // begins, so that no test finds another's, and the test that left it fails.
    class CloseWhatIsOpen : public ::testing::EmptyTestEventListener
    {
    public:
        void OnTestEnd (const ::testing::TestInfo& test) override
        {
            // Menus and prompts a test dismissed go on the next turns of the
            // message loop; what is still open after them the test left open.
            settle();
            auto* modal = juce::ModalComponentManager::getInstance();
            const bool menus = juce::PopupMenu::dismissAllActiveMenus();
            const bool prompts = modal->getNumModalComponents() > 0;
            modal->cancelAllModalComponents();

            if (menus || prompts)
                settle();

            if (menus || prompts)
                ADD_FAILURE() << test.test_suite_name() << "." << test.name() << " left "
                              << (menus ? "a menu" : "a prompt") << " open";
        }

    private:
        static void settle()
        {
            for (int i = 0; i < 4; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    };
}

int main (int argc, char** argv)
{
    // Under CTest the display comes from the shared virtual display the test
    // fixture started; its number is in the file named here.
    if (const char* file = std::getenv ("MORVIN_DISPLAY_FILE"))
    {
        const auto display = juce::File (file).loadFileAsString().trim();
        if (display.isNotEmpty())
            setenv ("DISPLAY", (":" + display).toRawUTF8(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    morvin_test::FreshHome homes ("morvin-editor-test-home-");
    CloseWhatIsOpen closer;
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append (&homes);
    listeners.Append (&closer);   // end events go in reverse: closed before the home goes

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    listeners.Release (&closer);
    listeners.Release (&homes);
    return result;
}
