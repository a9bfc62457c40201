#pragma once
// Scripted answers for the platform's dialog seams. Every test starts strict: a message box, modal
// form or file dialog with no scripted answer fails the test at once and is answered with Cancel.
#include "CoreSeams.h"

#include "Dialogs.h"
#include "Printer.h"
#include "FontDialog.h"

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A script's answers in the order they are to be given. Asking with none left fails the test;
// answers left over at the end fail it too.
template <class Answer>
class AnswerQueue {
public:
    explicit AnswerQueue(std::string what) : m_what(std::move(what)) {}
    ~AnswerQueue()
    {
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted answers for " << m_what << " were not used";
    }
    void push(Answer answer) { m_answers.push_back(std::move(answer)); }
    // The next answer, or nothing once the test has failed for lack of one.
    std::optional<Answer> take(const std::string& asked)
    {
        if (m_answers.empty()) {
            ADD_FAILURE() << "no answer scripted for " << asked;
            return std::nullopt;
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }

private:
    std::string m_what;
    std::deque<Answer> m_answers;
};

// Records every message box and answers from a queue.
class MessageScript {
public:
    MessageScript();
    ~MessageScript();
    // Queue the answer for the next box (mbOK, mbYes, mbNo ...).
    MessageScript& answer(int button);
    const std::vector<platform::MessageRequest>& shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    const platform::MessageRequest& last() const { return m_shown.back(); }

private:
    AnswerQueue<int> m_answers{"message boxes"};
    std::vector<platform::MessageRequest> m_shown;
};

// Answers ShowModal: each scripted handler receives the form, drives it, and returns its result.
class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    ModalScript& then(std::function<int(QDialog*)> handler);
    int count() const { return m_count; }

private:
    AnswerQueue<std::function<int(QDialog*)>> m_handlers{"modal forms"};
    int m_count = 0;
};

// Answers open/save dialogs with a file name, or nullopt for Cancel.
class FileDialogScript {
public:
    FileDialogScript();
    ~FileDialogScript();
    FileDialogScript& answer(std::optional<QString> path);
    const std::vector<platform::FileDialogRequest>& asked() const { return m_asked; }

private:
    AnswerQueue<std::optional<QString>> m_answers{"file dialogs"};
    std::vector<platform::FileDialogRequest> m_asked;
};

// Answers font dialogs: each handler receives the dialog component, may change its Font or press
// Apply, and returns whether the user confirmed.
class FontDialogScript {
public:
    FontDialogScript();
    ~FontDialogScript();
    FontDialogScript& then(std::function<bool(platform::TFontDialog&)> handler);
    int count() const { return m_count; }

private:
    AnswerQueue<std::function<bool(platform::TFontDialog&)>> m_handlers{"the font dialog"};
    int m_count = 0;
};

// Answers the print dialog and the printer setup dialog: each scripted handler receives the
// printer (to choose a file, say) and returns whether the user confirmed.
class PrintDialogScript {
public:
    using Handler = std::function<bool(platform::TPrinter&)>;
    PrintDialogScript();
    ~PrintDialogScript();
    PrintDialogScript& print(Handler handler);
    PrintDialogScript& print(bool confirm);
    PrintDialogScript& setup(bool confirm);
    int printShown() const { return m_printShown; }
    int setupShown() const { return m_setupShown; }

private:
    AnswerQueue<Handler> m_print{"the print dialog"};
    AnswerQueue<bool> m_setup{"the printer setup dialog"};
    int m_printShown = 0;
    int m_setupShown = 0;
};

// Installs the failing defaults before every test, the shell's among them.
class StrictSeamsEnvironment : public testing::Environment {
public:
    void SetUp() override;
    static void installStrictDefaults();
};

} // namespace testsupport
