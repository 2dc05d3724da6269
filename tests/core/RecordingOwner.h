// RecordingOwner: a stand-in for the viewer window that owns a block reader and
// runs the split engine. It keeps the controls' values the way the window does
// (a pull copies them into the reader, a push copies the reader into them), and
// logs every call so that tests can check what happened and in which order.
// Messages and the busy state belong to the window's thread, the one that
// made the owner: a call from any other is logged as such. (The reader's
// pulls and pushes may come from a job's thread.)
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "CBlockReader.h"
#include "ReaderOwner.h"
#include "SplitterOwner.h"

class RecordingOwner : public ReaderOwner, public SplitterOwner {
 public:
  // What the window's controls show, starting as a freshly built window.
  struct Controls {
    std::string path;
    std::string display;
    std::string jump = "2047";
    std::string jumpTo;
    uint64_t position = 0;
    uint64_t size = 0;
  };

  void Attach(CBlockReader& reader) { m_reader = &reader; }

  void PullFields() override {
    events.push_back("pull");
    if (!m_reader) return;
    m_reader->m_path = controls.path;
    m_reader->m_displayText = controls.display;
    m_reader->m_jumpText = controls.jump;
    m_reader->m_jumpToText = controls.jumpTo;
    m_reader->m_position = controls.position;
    m_reader->m_fileSize = controls.size;
  }

  void PushFields() override {
    events.push_back("push");
    if (!m_reader) return;
    if (holdPushes) {
      m_pushHeld = true;
      return;
    }
    Copy();
  }
  bool PushesHeld() const override { return holdPushes; }

  // What the window does when its hold ends: the push last held, once.
  void Flush() {
    if (!m_pushHeld) return;
    m_pushHeld = false;
    Copy();
  }

  void ShowMessage(UserMessage message) override {
    NoteThread();
    // A message box shows the window behind it as it stands.
    Flush();
    const std::string text = TextOf(message);
    events.push_back("message: " + text);
    messages.push_back(text);
    atMessages.push_back(controls);
  }

  // The text the window shows for each message (its window tests read them
  // off the real boxes).
  static std::string TextOf(UserMessage message) {
    switch (message) {
      case UserMessage::jumpRange:
        return "Please specify a range from 1 to 9999 when setting the jump.";
      case UserMessage::needOneByte:
        return "You must have 1 or more bytes to split a file.";
      case UserMessage::needTwoBytes:
        return "There must be at least 2 bytes in a file to split it!";
      case UserMessage::needTwoFiles:
        return "You must have 2 or more files to split a file into.";
      case UserMessage::tooFewBytes:
        return "The number of bytes is less than the total number of files you wish to create. "
               "Please try again.";
      case UserMessage::outputOpen:
        return "Error opening output file. Terminating split sequence.";
      case UserMessage::partNamedLikeList:
        return "A part of this split would be named %1, like its checksum list. Change the mask "
               "or the extension.";
      case UserMessage::needOneLine:
        return "You must have 1 or more lines per file.";
      case UserMessage::headerTooLong:
        return "The first line is longer than 65,536 bytes, too long to repeat in every part.";
      case UserMessage::headerFillsPart:
        return "A part of this size has no room beside the header line. Choose a larger size.";
    }
    return "(no such message)";
  }

  // The question about replacing files, as asked; answered with replaceAnswer.
  struct Question {
    std::string name;
    uint64_t others;
    std::string folder;
  };
  bool ConfirmReplace(const CString& name, uint64_t others, const CString& folder) override {
    NoteThread();
    Flush();
    events.push_back("question: " + name);
    questions.push_back({name, others, folder});
    return replaceAnswer;
  }

  // The question before a split of many files; answered with manyFilesAnswer.
  bool ConfirmManyFiles(uint64_t count, const CString& folder) override {
    NoteThread();
    Flush();
    events.push_back("many files: " + std::to_string(count));
    manyFilesQuestions.push_back({count, folder});
    return manyFilesAnswer;
  }

  void ShowNamedMessage(UserMessage message, const CString& name) override {
    NoteThread();
    Flush();
    std::string text = TextOf(message);
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, name);
    events.push_back("message: " + text);
    messages.push_back(text);
    atMessages.push_back(controls);
  }

  void BeginBusy() override {
    NoteThread();
    events.push_back("begin busy");
  }
  void EndBusy() override {
    NoteThread();
    events.push_back("end busy");
  }

  // Forgets what was logged, keeping the controls.
  void ClearLog() {
    events.clear();
    pushes.clear();
    messages.clear();
    atMessages.clear();
    questions.clear();
    manyFilesQuestions.clear();
  }

  size_t Count(const std::string& event) const {
    size_t count = 0;
    for (const std::string& e : events) count += (e == event);
    return count;
  }

  Controls controls;
  std::vector<std::string> events;
  std::vector<Controls> pushes;  // the controls as each push left them
  std::vector<std::string> messages;
  std::vector<Controls> atMessages;  // the controls as each message found them
  std::vector<Question> questions;
  bool replaceAnswer = true;
  struct ManyFilesQuestion {
    uint64_t count;
    std::string folder;
  };
  std::vector<ManyFilesQuestion> manyFilesQuestions;
  bool manyFilesAnswer = true;
  // As the window during a split: pushes only note that one is owed, and Flush
  // (or a message) makes it.
  bool holdPushes = false;

 private:
  void NoteThread() {
    if (std::this_thread::get_id() != m_windowThread) events.push_back("off the window's thread:");
  }

  void Copy() {
    controls.path = m_reader->m_path;
    controls.display = m_reader->m_displayText;
    controls.jump = m_reader->m_jumpText;
    controls.jumpTo = m_reader->m_jumpToText;
    controls.position = m_reader->m_position;
    controls.size = m_reader->m_fileSize;
    pushes.push_back(controls);
  }

  CBlockReader* m_reader = nullptr;
  bool m_pushHeld = false;
  std::thread::id m_windowThread = std::this_thread::get_id();
};
