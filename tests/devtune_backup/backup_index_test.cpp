// The backup index: the text written for a worked example, byte for byte,
// and the indexes a hand-edited folder may hold, refused with a reason.

#include "common/core/error.h"
#include "devtune/backup/backup_index.h"

#include <gtest/gtest.h>

using namespace sardon::devtune::backup;

// The expected text shows how the index is written. It starts with a declaration naming
// windows-1251 and has one Прибор element per device, in list order. The file name is built from
// the address padded to three digits (2 → device-002.xml, 10 → device-010.xml). A device with only
// an error gets no версия, файл or прочитано attribute. The characters &, " and < are escaped as
// &amp;, &quot; and &lt;.
TEST(BackupIndex, IsWrittenAsWorkedOutByHand)
{
    TBackupIndex index;
    index.Date = "13.12.2026 02:00:05";
    index.Workstation = "pult-1 {A&B}";
    // The written attributes show the field order: address, type, version, what was read, error,
    // note.
    index.Devices.push_back({2, "СК-20", "1.05", kReadConfiguration, "", ""});
    index.Devices.push_back({9, "СК-10", "", "", "Прибор не ответил за 120 с", ""});
    index.Devices.push_back({10, "БРИ-8", "1.00", kReadConfiguration, "", "Значение \"x\" < 0"});
    EXPECT_EQ(IndexXml(index),
              "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
              "<Копия версия=\"1\" дата=\"13.12.2026 02:00:05\" станция=\"pult-1 {A&amp;B}\">\n"
              "  <Прибор адрес=\"2\" тип=\"СК-20\" версия=\"1.05\" файл=\"device-002.xml\" прочитано=\"конфигурация\"/>\n"
              "  <Прибор адрес=\"9\" тип=\"СК-10\" ошибка=\"Прибор не ответил за 120 с\"/>\n"
              "  <Прибор адрес=\"10\" тип=\"БРИ-8\" версия=\"1.00\" файл=\"device-010.xml\" прочитано=\"конфигурация\" "
              "примечание=\"Значение &quot;x&quot; &lt; 0\"/>\n"
              "</Копия>\n");

    // Parsing the written text gives back the same date, workstation and three devices.
    const TBackupIndex back = ParseIndex(IndexXml(index));
    EXPECT_EQ(back.Date, index.Date);
    EXPECT_EQ(back.Workstation, index.Workstation);
    ASSERT_EQ(back.Devices.size(), 3u);
    // Saved() is true for the device that was read and false for the one that has only an error.
    EXPECT_TRUE(back.Devices[0].Saved());
    EXPECT_FALSE(back.Devices[1].Saved());
    EXPECT_EQ(back.Devices[1].Error, "Прибор не ответил за 120 с");
    EXPECT_EQ(back.Devices[2].Note, "Значение \"x\" < 0");
    // Find looks a device up by address and returns nullptr for 3, which is not in the index.
    EXPECT_EQ(back.Find(9)->Type, "СК-10");
    EXPECT_EQ(back.Find(3), nullptr);
}

// Key results go into a nested Ключи element, and the device element then closes with </Прибор>
// instead of />. Keys that were read get their own file, device-005-keys.xml, and a count. A keys
// error gets ошибка, and a device without keys gets отсутствуют.
TEST(BackupIndex, KeysAreListedAsWorkedOutByHand)
{
    TBackupIndex index;
    index.Date = "13.12.2026 02:00:05";
    index.Workstation = "pult-1";
    TBackupEntry read{5, "КДА-2", "1.00", kReadConfiguration, "", ""};
    read.KeysRead = kReadKeys;
    read.KeyCount = 4;
    TBackupEntry failed{6, "КДА-2", "1.00", kReadConfiguration, "", ""};
    failed.KeysError = "Прибор не ответил за 120 с";
    TBackupEntry none{7, "БРИ-8", "1.00", kReadConfiguration, "", ""};
    none.NoKeys = "Прибор не поддерживает ключи";
    index.Devices = {read, failed, none};
    EXPECT_EQ(IndexXml(index),
              "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
              "<Копия версия=\"1\" дата=\"13.12.2026 02:00:05\" станция=\"pult-1\">\n"
              "  <Прибор адрес=\"5\" тип=\"КДА-2\" версия=\"1.00\" файл=\"device-005.xml\" прочитано=\"конфигурация\">\n"
              "    <Ключи файл=\"device-005-keys.xml\" прочитано=\"ключи\" ключей=\"4\"/>\n"
              "  </Прибор>\n"
              "  <Прибор адрес=\"6\" тип=\"КДА-2\" версия=\"1.00\" файл=\"device-006.xml\" прочитано=\"конфигурация\">\n"
              "    <Ключи ошибка=\"Прибор не ответил за 120 с\"/>\n"
              "  </Прибор>\n"
              "  <Прибор адрес=\"7\" тип=\"БРИ-8\" версия=\"1.00\" файл=\"device-007.xml\" прочитано=\"конфигурация\">\n"
              "    <Ключи отсутствуют=\"Прибор не поддерживает ключи\"/>\n"
              "  </Прибор>\n"
              "</Копия>\n");

    const TBackupIndex back = ParseIndex(IndexXml(index));
    ASSERT_EQ(back.Devices.size(), 3u);
    EXPECT_TRUE(back.Devices[0].KeysSaved());
    EXPECT_EQ(back.Devices[0].KeyCount, 4);
    // Keys that were read leave the device not failed.
    EXPECT_FALSE(back.Devices[0].Failed());
    EXPECT_TRUE(back.Devices[1].Saved());
    // A keys error marks the device Failed even though its configuration is Saved. FailureText
    // puts "ключи не сохранены: " before the keys error.
    EXPECT_TRUE(back.Devices[1].Failed());
    EXPECT_EQ(back.Devices[1].FailureText(), "ключи не сохранены: Прибор не ответил за 120 с");
    EXPECT_EQ(back.Devices[2].NoKeys, "Прибор не поддерживает ключи");
    // A device that simply has no keys is not failed.
    EXPECT_FALSE(back.Devices[2].Failed());

    // A keys element that says nothing is keys missing, not keys read.
    const TBackupIndex edited = ParseIndex(
        "<Копия><Прибор адрес=\"5\" прочитано=\"конфигурация\"><Ключи ключей=\"-3\"/></Прибор></Копия>");
    // This Ключи element has no read marker, error or absence, so it counts as a failure, and its
    // negative count is read as 0.
    EXPECT_TRUE(edited.Devices[0].Failed());
    EXPECT_EQ(edited.Devices[0].KeyCount, 0);
}

// The device file name comes only from the address (7 → device-007.xml). The файл attribute in the
// index, here a path leading out of the folder, plays no part.
TEST(BackupIndex, AFileNameInTheIndexIsNeverFollowed)
{
    const TBackupIndex index = ParseIndex(
        "<Копия><Прибор адрес=\"7\" тип=\"СК-20\" файл=\"../../etc/passwd\" прочитано=\"конфигурация\"/></Копия>");
    ASSERT_EQ(index.Devices.size(), 1u);
    EXPECT_EQ(DeviceFileName(index.Devices[0].Address), QStringLiteral("device-007.xml"));
}

TEST(BackupIndex, ADeviceWithNothingReadIsNotSaved)
{
    // Without a прочитано attribute the device is not saved, and it gets an error text even though
    // the index gave none.
    const TBackupIndex index = ParseIndex("<Копия><Прибор адрес=\"4\" тип=\"СК-10\"/></Копия>");
    ASSERT_EQ(index.Devices.size(), 1u);
    EXPECT_FALSE(index.Devices[0].Saved());
    EXPECT_FALSE(index.Devices[0].Error.empty());
}

// Each text must throw sardon::Error whose text holds the given fragment. Empty or cut-off XML is
// damaged, and another root element is not an index. An address of 0, 256 or a non-number is
// refused with the range 1..255. A repeated address is refused as appearing twice.
TEST(BackupIndex, TextsThatAreNoIndexAreRefused)
{
    const struct
    {
        const char *text;
        const char *reason;
    } cases[] = {
        {"", "повреждён"},
        {"<Копия><Прибор адрес=\"2\"", "повреждён"},
        {"<Конфигурация/>", "не является оглавлением"},
        {"<Копия><Прибор адрес=\"0\"/></Копия>", "1..255"},
        {"<Копия><Прибор адрес=\"256\"/></Копия>", "1..255"},
        {"<Копия><Прибор адрес=\"x\"/></Копия>", "1..255"},
        {"<Копия><Прибор адрес=\"3\"/><Прибор адрес=\"3\"/></Копия>", "дважды"},
    };
    for (const auto &c : cases) {
        try {
            ParseIndex(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sardon::Error &e) {
            // The whole message is streamed on failure, so a wrong reason shows which check fired.
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.reason))) << c.text << " -> " << e.message().toStdString();
        }
    }
}
