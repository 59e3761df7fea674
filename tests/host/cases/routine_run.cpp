#include "tests/host/cases/routine_run.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "host/ansi_text.h"
#include "host/class_launcher.h"
#include "host/rc_data.h"
#include "host/utf8_text.h"
#include "host/win_main.h"

namespace orvandel::test_support {
namespace {

// digits is a least width, not a limit: Hex(0xE9, 4) gives 00E9, and a larger value is not cut.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string Status(HRESULT status) {
  return "0x" + Hex(static_cast<uint32_t>(status), 8);
}

// Units up to and with the first zero unit.
std::string Units(const WCHAR* text) {
  std::string out;
  for (size_t i = 0;; ++i) {
    // The zero unit is printed too, so the report shows where the text ends: an empty text gives
    // 0000. Nothing else stops the loop, so the text must have one.
    out += (i == 0 ? "" : " ") + Hex(static_cast<uint16_t>(text[i]), 4);
    if (text[i] == 0)
      return out;
  }
}

// Bytes up to and with the first zero byte.
std::string Bytes(const char* text) {
  std::string out;
  for (size_t i = 0;; ++i) {
    // The cast keeps a byte such as 0xE9 from turning into FFFFFFE9 where char is signed.
    out += (i == 0 ? "" : " ") + Hex(static_cast<unsigned char>(text[i]), 2);
    if (text[i] == 0)
      return out;
  }
}

// Printable ASCII as it is, any other byte as \xHH.
std::string Escaped(const char* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "\\x" + Hex(c, 2);
  }
  return out;
}

// Copies unit by unit, zero units included, because WCHAR and char16_t are different types.
std::basic_string<WCHAR> Wide(const std::u16string& units) {
  return std::basic_string<WCHAR>(units.begin(), units.end());
}

// S_FALSE is a success as well, so both calls need their own CoUninitialize. Only after the second
// has the thread left COM, which the S_OK of the third CoInitialize shows.
std::string CoInitializeTwice() {
  std::string out;
  std::thread([&] {
    const HRESULT first = CoInitialize(nullptr);
    const HRESULT second = CoInitialize(nullptr);
    CoUninitialize();
    CoUninitialize();
    const HRESULT again = CoInitialize(nullptr);
    CoUninitialize();
    out = Status(first) + " " + Status(second) + ", then " + Status(again);
  }).join();
  return out;
}

std::string ClassObjectWithoutCom() {
  std::string out;
  std::thread([&] {
    // Starts as a value other than null, so that null afterwards shows that the call itself
    // cleared it.
    void* object = reinterpret_cast<void*>(1);
    const HRESULT status = CoGetClassObject(CLSID_VirtualMachine, CLSCTX_INPROC_SERVER, nullptr,
                                            IID_IClassFactory, &object);
    out = Status(status) + (object == nullptr ? ", object null" : ", object set");
  }).join();
  return out;
}

std::string PostToThreadWithoutQueue() {
  std::promise<DWORD> started;
  std::promise<void> finish;
  // The thread calls no message function and so gets no queue. It waits for finish, so that the
  // identifier is that of a live thread while the message is posted.
  std::thread live([&] {
    started.set_value(GetCurrentThreadId());
    finish.get_future().wait();
  });
  const DWORD id = started.get_future().get();
  const BOOL posted = PostThreadMessageA(id, WM_QUIT, 0, 0);
  // Read right after the post, before another call on this thread can replace the error.
  const DWORD error = GetLastError();
  finish.set_value();
  live.join();
  return std::to_string(posted ? 1 : 0) + " " + std::to_string(error);
}

std::string QuitEndsPumpMessages() {
  std::promise<DWORD> ready;
  int status = 0;
  std::thread receiver([&] {
    // Must come before ready is set: the posts below need the queue that this call gives the
    // thread.
    CoInitialize(nullptr);
    ready.set_value(GetCurrentThreadId());
    status = PumpMessages();
    CoUninitialize();
  });
  const DWORD id = ready.get_future().get();
  const BOOL user = PostThreadMessageA(id, 0x0400, 1, 2);
  // The user message is posted first, so PumpMessages has to get past it to reach the quit. The
  // value 0x80004005 comes back as an int, -2147467259. The join waits for that return.
  const BOOL quit = PostThreadMessageA(id, WM_QUIT, static_cast<WPARAM>(0x80004005u), 0);
  receiver.join();
  return "posted " + std::to_string(user ? 1 : 0) + " " + std::to_string(quit ? 1 : 0) +
         ", PumpMessages " + std::to_string(status);
}

std::string LoadStringText(int id, int size) {
  std::vector<char> buffer(static_cast<size_t>(size), '-');
  const int length =
      LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), buffer.data(), size);
  if (length <= 0)
    return "returned " + std::to_string(length);
  // The text is read up to its zero byte and not by the returned length, so the two check each
  // other: size 8 gives 7 and seven characters.
  return "returned " + std::to_string(length) + ": " + std::string(buffer.data());
}

std::string LoadResourceData(int id, int capacity) {
  std::vector<char> buffer(static_cast<size_t>(capacity), '-');
  // In: the capacity. Out: the resource's real size, even when it does not fit, such as 1025 for a
  // capacity of 1024.
  DWORD size = static_cast<DWORD>(capacity);
  const int loaded = LoadRcData(static_cast<WORD>(id), buffer.data(), &size);
  std::string out = "returned " + std::to_string(loaded) + ", size " + std::to_string(size);
  if (loaded == 1)
    return out + ": " + Escaped(buffer.data(), size);
  // A refused load must leave the '-' fill as it was.
  const bool untouched = buffer == std::vector<char>(buffer.size(), '-');
  return out + (untouched ? ", buffer untouched" : ", buffer written");
}

std::string LoadResourceDataWithoutBuffer(int id) {
  // An arbitrary value, there to show whether the call changes it.
  DWORD size = 77;
  const int loaded = LoadRcData(static_cast<WORD>(id), nullptr, &size);
  return "returned " + std::to_string(loaded) + ", size " + std::to_string(size);
}

std::string DecodeUtf8Text(const std::string& bytes) {
  const int count = CountUtf8Units(bytes.c_str());
  LPWSTR wide = Utf8ToWide(bytes.c_str());
  if (wide == nullptr)
    return "null";
  const std::string out = "count " + std::to_string(count) + ": " + Units(wide);
  // Utf8ToWide's result goes back through LocalFree, those of AnsiToWide and WideToAnsi through
  // operator delete; the two must not be mixed.
  LocalFree(wide);
  return out;
}

std::string AnsiToWideText(const std::string& bytes) {
  LPWSTR wide = nullptr;
  const HRESULT status = AnsiToWide(bytes.c_str(), &wide);
  if (status != S_OK)
    return Status(status);
  const std::string out = Status(status) + ": " + Units(wide);
  ::operator delete(wide);
  return out;
}

std::string WideToAnsiText(const std::u16string& units, int length) {
  const std::basic_string<WCHAR> text = Wide(units);
  // Not null at first, so that "out null" shows that a failing call cleared it.
  LPSTR ansi = reinterpret_cast<LPSTR>(1);
  const HRESULT status = WideToAnsi(text.c_str(), length, &ansi);
  if (status != S_OK)
    return Status(status) + (ansi == nullptr ? ", out null" : ", out set");
  const std::string out = Status(status) + ": " + Bytes(ansi);
  ::operator delete(ansi);
  return out;
}

std::string AutomationString(const std::u16string& units, int length) {
  const std::basic_string<WCHAR> text = Wide(units);
  BSTR copy = SysAllocStringLen(text.c_str(), static_cast<UINT>(length));
  if (copy == nullptr)
    return "null";
  // copy[length] is the zero unit that SysAllocStringLen adds after the text. The length is
  // stored, not searched for, so the units a, 0, b give 3.
  const std::string out = "length " + std::to_string(SysStringLen(copy)) + ", unit " +
                          std::to_string(length) + " is " + std::to_string(copy[length]);
  SysFreeString(copy);
  return out;
}

}  // namespace

std::string RunRoutine(const RoutineCase& c) {
  // A new Routine needs a case here; a value without one ends in the text below the switch, which
  // no case expects.
  switch (c.routine) {
    case Routine::kCoInitializeTwice:
      return CoInitializeTwice();
    case Routine::kClassObjectWithoutCom:
      return ClassObjectWithoutCom();
    case Routine::kPostToThreadWithoutQueue:
      return PostToThreadWithoutQueue();
    case Routine::kQuitEndsPumpMessages:
      return QuitEndsPumpMessages();
    case Routine::kLoadString:
      return LoadStringText(c.id, c.size);
    case Routine::kLoadRcData:
      return LoadResourceData(c.id, c.size);
    case Routine::kLoadRcDataWithoutBuffer:
      return LoadResourceDataWithoutBuffer(c.id);
    case Routine::kUtf8ToWide:
      return DecodeUtf8Text(c.bytes);
    case Routine::kAnsiToWide:
      return AnsiToWideText(c.bytes);
    case Routine::kWideToAnsi:
      return WideToAnsiText(c.units, c.size);
    case Routine::kAutomationString:
      return AutomationString(c.units, c.size);
  }
  return "unknown routine";
}

}  // namespace orvandel::test_support
