// The files inside a TNEF part (winmail.dat): which parts are read, the
// names the files take, what is left out, and damaged streams. The rows
// share ScanRow (scan_rows.h): the unit rows run decode_source in the
// test's own process, the end-to-end rows mode d on every platform.
#ifndef PARTCODEC_SUPPORT_TNEF_ROWS_H
#define PARTCODEC_SUPPORT_TNEF_ROWS_H

#include <string>
#include <vector>

#include "support/files.h"
#include "support/scan_rows.h"
#include "support/tnef.h"

namespace support {

// Gives the table of mails with TNEF parts and what decoding each must produce, built on the first
// call and shared by reference afterwards. The streams are put together first, sound ones and then
// damaged ones, and tnef_mail wraps each in a base64 part for its rows. A row sets the mail beside
// the names listed, the contents of the files written and, where they differ from the default, the
// message and the platforms. The TNEF part itself is expected as a file too, ahead of the files
// inside it. Mail and expected part come from the same string, so a changed stream needs no second
// edit there.
inline const std::vector<ScanRow>& tnef_rows()
{
    // The lambda runs once, so its many strings are built a single time and the reference handed
    // out stays good until the program ends.
    static const std::vector<ScanRow> rows = [] {
        using tnef::Properties;
        using tnef::Stream;
        // Expected where the signature is sound but later bytes are not. The rows with this
        // message still expect the files found before the damage, so it accompanies a result
        // rather than replacing it. The part's name stands in the text, so the constant fits parts
        // called winmail.dat.
        const std::string kDamaged = "TNEF stream damaged [winmail.dat]\n";
        // Expected where the stream cannot even be begun: a wrong signature, five bytes, or an
        // empty part. The part itself is still written as it came.
        const std::string kNoStream = "No TNEF stream in [winmail.dat]\n";
        // Stands as the data attribute of the embedded message below. A reader that took the data
        // without heeding the method, which comes later in the property block, would write this
        // sentence out as a file.
        const std::string kPlaceholder =
            "This attachment is a MAPI 1.0 embedded message and is not supported by this mail system.";

        // A title and its data, and the same with the long name after the data.
        const std::string titled = Stream().message_head().rend_data().title("a.txt").data("ABC").bytes;
        // The title says NOTES~1.TXT and the data follows at once; notes.txt comes last, in the
        // property block. The expected listing has notes.txt alone, so the name cannot be settled
        // when the data arrives.
        const std::string renamed = Stream().message_head().attachment("NOTES~1.TXT", "notes", "notes.txt").bytes;
        // The blanks in the long name stay on Linux and Wine, while the DOS row expects
        // Report_for_2026.pdf.
        const std::string long_name =
            Stream().attachment("REPORT~1.PDF", "%PDF", "Report for 2026.pdf").bytes;
        // Neither a title nor a data attribute is given here: name and content both come from the
        // property block. The binary value is a count of 1, a length of 3, "XYZ" and one pad byte,
        // and the pad must not reach the file.
        const std::string in_block =
            Stream()
                .rend_data()
                .properties(Properties().long_value(tnef::kMethod, 1).binary(tnef::kAttachData, "XYZ").string8(
                    tnef::kLongFileName, "b.txt"))
                .bytes;
        // The second rendering attribute is what ends the first attachment. With no name at all
        // both fall back to "attachment", and the second gets a number: attachment-2, or attach-2
        // on DOS, where the stem is held to eight characters.
        const std::string nameless = Stream().rend_data().data("1").rend_data().data("2").bytes;
        // Both attachments end up as c.txt, so the second becomes c-2.txt. Its row adds an
        // ordinary mail part of the same name, which must become c-3.txt: the numbering runs
        // across files from the stream and files from the mail.
        const std::string twice = Stream().attachment("C.TXT", "one", "c.txt").attachment("C.TXT", "two", "c.txt").bytes;
        // Wraps a property block in an attachment without a title, so that the file's name can
        // come from the block alone. The block is taken by value because the callers pass a
        // reference into a temporary that their chained calls return.
        const auto named = [](Properties block) {
            return Stream().rend_data().data("N").properties(block).bytes;
        };
        // Each U+00E9 is one UTF-16 unit, written E9 00, and must come out as the UTF-8 bytes C3
        // A9. The DOS row expects an underscore for each of those bytes, hence r__sum__.txt.
        const std::string wide = named(Properties().unicode(tnef::kLongFileName, u"r\u00e9sum\u00e9.txt"));
        // U+1F600 is stored as a proper surrogate pair and must join into one four-byte UTF-8
        // character. The lone high half before x and the lone low half after it become an
        // underscore each. On DOS the four bytes, the blank and the first lone half make the six
        // underscores before x.
        const std::string surrogates =
            named(Properties().unicode(tnef::kLongFileName, u"\U0001F600 \xD800x\xDC00.txt"));
        // CON names a device on DOS and Windows even with an extension, so those rows expect
        // _CON.TXT while Linux keeps the name.
        const std::string device = named(Properties().string8(tnef::kLongFileName, "CON.TXT"));
        // No character set is stated, and the bytes are to be read as Windows-1252: E9 is an
        // accented e and 80 the euro sign, which gives C3 A9 and E2 82 AC in UTF-8.
        const std::string cp1252 = named(Properties().string8(tnef::kLongFileName, "caf\xe9 \x80.txt"));
        // Mixes backslashes and a forward slash: both must count as separators, so that just x.txt
        // is left and nothing is written to another folder.
        const std::string folders = named(Properties().string8(tnef::kLongFileName, "C:\\Mail\\sub/x.txt"));
        // 120 bytes that the name's rules make 60: as many are held as the
        // whole value gives.
        const std::string c1_controls = named(Properties().string8(tnef::kLongFileName, repeat("\xc2\x85", 60)));
        // The name has 154 bytes, and the first 100 are all n. The cut is a plain one from the
        // end, so the extension goes with it.
        const std::string too_long = named(Properties().string8(tnef::kLongFileName, std::string(150, 'n') + ".txt"));
        // An empty string8 is not a value of no length: it holds its closing zero, so the length
        // is 1 with three pad bytes. The reader has to see that no name is left and turn to the
        // short one.
        const std::string empty_long =
            named(Properties().string8(tnef::kLongFileName, "").string8(tnef::kFileName, "short.txt"));
        // The properties before short.txt must not name the file, yet each has to be stepped over
        // by its exact size, or the reader would lose its place and report damage. The named one
        // carries a GUID and its own name before the value, and the multiple ones begin with a
        // count. Of the two short names at the end the first one stands.
        const std::string passed_over = named(
            Properties()
                .string8(tnef::kDisplayName, "display.txt")
                .named_string8(0x8005, "FileName", "named.txt")
                .raw(tnef::kString8 | tnef::kMultiple, tnef::kLongFileName,
                     le32(1) + le32(8) + std::string("multi.t\0", 8))
                .raw(0x0040, 0x3007, std::string(8, '\x07'))      // a date
                .raw(0x0048 | tnef::kMultiple, 0x3FF0, le32(2) + std::string(32, '\x48'))
                .string8(tnef::kFileName, "short.txt")
                .string8(tnef::kFileName, "later.txt"));
        // Embedded message and OLE object, each before a file by value.
        const std::string embedded =
            Stream()
                .rend_data()
                .title("Embedded")
                .data(kPlaceholder)
                .properties(Properties().long_value(tnef::kMethod, 5).object(tnef::kAttachData, std::string(40, 'M')))
                .attachment("KEPT.TXT", "kept", "kept.txt")
                .bytes;
        // Two ways to be an object: the first attachment says so by its method, the second has no
        // method and shows it by the type of its data property. Both have names, so a lapse would
        // show as an extra file; kept.txt proves that reading goes on after them.
        const std::string ole =
            Stream()
                .rend_data()
                .title("Picture")
                .data("OLE placeholder")
                .properties(Properties().long_value(tnef::kMethod, 6).string8(tnef::kLongFileName, "picture.bmp"))
                .rend_data()
                .properties(Properties().object(tnef::kAttachData, std::string(24, 'O')).string8(
                    tnef::kLongFileName, "object.doc"))
                .attachment("KEPT.TXT", "kept", "kept.txt")
                .bytes;
        // Damage.
        Stream wrong_sum;
        // This attribute keeps its true checksum, so the mismatch lies in the title and the data
        // alone.
        wrong_sum.rend_data();
        // The bytes add up to 498, not 1. The title is used all the same, and the row expects
        // d.txt.
        wrong_sum.attribute_summed(2, tnef::kTitle, std::string("d.txt\0", 6), 1);
        // The true sum is 282. The content is still written whole, and the message tells of the
        // mismatch.
        wrong_sum.attribute_summed(2, tnef::kData, "DATA", 2);
        // Its row takes off the last 6 bytes: the 2 of the checksum and 4 digits, which leaves
        // 012345 to be written. The row cut in the title works likewise on titled: 20 bytes are
        // the data attribute's 14, the title's checksum and 4 of its 6 bytes, so no file comes of
        // it.
        const std::string cut_off = Stream().rend_data().title("e.txt").data("0123456789").bytes;
        // The head is written by hand because attribute() would state the true length. A length of
        // 0xFFFFFFFF would wrap if added to a 32-bit position; the row expects the ten bytes that
        // are there.
        const std::string all_ones =
            Stream().rend_data().title("f.txt").raw("\x02" + le32(tnef::kData) + le32(0xFFFFFFFF) + "rest of it").bytes;
        // Changes a copy, so titled stays sound for its other rows; everything after the first
        // byte is still a readable stream.
        std::string bad_signature = titled;
        bad_signature[0] = 'X';
        // A 7 stands where a level of 1 or 2 is due. The attachment after it is sound, but h.txt
        // must not appear: past a bad level the reader does not search for the next attribute.
        const std::string bad_level = Stream().rend_data().title("g.txt").data("G").raw("\x07").rend_data().title(
                                                   "h.txt").data("H").bytes;
        // Four bytes follow the last checksum: a level and three bytes of a title's id, too few
        // for an attribute's head. The file before them is kept.
        const std::string left_over = titled + "\x02\x10\x80\x01\x00";
        // The size of a value follows from its type, so after an unknown type the next property
        // cannot be found. The long name behind it stays unread and the title names the file.
        const std::string bad_type =
            Stream()
                .rend_data()
                .title("title.txt")
                .data("T")
                .properties(Properties().long_value(tnef::kMethod, 1).raw(0x0999, 0x3001, le32(0)).string8(
                    tnef::kLongFileName, "never.txt"))
                .bytes;
        // The block holds one property, and string8 has counted it as 1.
        Properties short_block = Properties().string8(tnef::kLongFileName, "counted.txt");
        // Overrides that count, so the reader looks for four more properties past the end of the
        // block. The name it did read still counts.
        short_block.count = 5;
        const std::string count_past_end = Stream().rend_data().data("P").properties(short_block).bytes;
        // Filled in by hand, since variable() would state the value's true length.
        Properties cut_value;
        cut_value.count = 1;
        // The value claims 1000 bytes and the block ends after 9. Those nine, "only this", are
        // expected as the content.
        cut_value.body = le16(tnef::kBinary) + le16(tnef::kAttachData) + le32(1) + le32(1000) + "only this";
        // attribute() measures and sums the block as it is, so the damage lies inside the block
        // and the stream around it is sound.
        const std::string value_past_end = Stream().rend_data().title("v.txt").properties(cut_value).bytes;
        // Attachments that begin without their rendering data.
        const std::string by_message_attribute =
            Stream().rend_data().title("i.txt").data("I").attribute(1, tnef::kBody, "body").title("j.txt").data("J").bytes;
        // One attachment holds one data attribute, so the second begins a new attachment. The
        // title belongs to the first, and K2 goes to a file named "attachment".
        const std::string data_again = Stream().rend_data().title("k.txt").data("K1").data("K2").bytes;
        // The data attribute came first and stands: the copy in the property block neither
        // replaces it nor makes a second file, and is no damage.
        const std::string copy = Stream()
                                     .rend_data()
                                     .title("l.txt")
                                     .data("L")
                                     .properties(Properties().binary(tnef::kAttachData, "COPY"))
                                     .bytes;
        // An attribute of length 0 with a checksum of 0 is still data, so an empty file is written
        // instead of none.
        const std::string empty_data = Stream().rend_data().title("empty.txt").data("").bytes;
        // Holds level 1 attributes alone, the last a property block with a count of 0. Finding no
        // attachment is no damage, so no message is expected.
        const std::string message_only = Stream().message_head().attribute(1, tnef::kMessageProperties, le32(0)).bytes;

        // Adds the part itself to the files expected from inside it. The map is taken by value so
        // that it can be extended and handed back; rows whose part has another name write their
        // map out in full.
        const auto part = [](const std::string& stream, std::map<std::string, std::string> files) {
            files["winmail.dat"] = stream;
            return files;
        };
        // Where a platform gets other names, the same mail stands in a second row with its own
        // expectations and platforms, and with the first of its two names left empty.
        return std::vector<ScanRow>{
            {"tnef_title_and_data", "tnef_title_and_data", tnef_mail(titled), "winmail.dat\na.txt\n",
             part(titled, {{"a.txt", "ABC"}})},
            {"tnef_long_name_after_data_renames_file", "tnef_long_name_after_data_renames_file",
             tnef_mail(renamed), "winmail.dat\nnotes.txt\n", part(renamed, {{"notes.txt", "notes"}})},
            {"tnef_long_name_with_blanks", "tnef_long_name_with_blanks", tnef_mail(long_name),
             "winmail.dat\nReport for 2026.pdf\n", part(long_name, {{"Report for 2026.pdf", "%PDF"}}), "",
             kLinux | kWine},
            {"", "tnef_long_name_with_blanks_on_dos", tnef_mail(long_name), "winmail.dat\nReport_for_2026.pdf\n",
             part(long_name, {{"Report_for_2026.pdf", "%PDF"}}), "", kDos},
            {"tnef_data_in_property_block", "tnef_data_in_property_block", tnef_mail(in_block),
             "winmail.dat\nb.txt\n", part(in_block, {{"b.txt", "XYZ"}})},
            {"tnef_no_name_is_attachment", "tnef_no_name_is_attachment", tnef_mail(nameless),
             "winmail.dat\nattachment\nattachment-2\n", part(nameless, {{"attachment", "1"}, {"attachment-2", "2"}}),
             "", kLinux | kWine},
            {"", "tnef_no_name_is_attachment_on_dos", tnef_mail(nameless), "winmail.dat\nattachment\nattach-2\n",
             part(nameless, {{"attachment", "1"}, {"attach-2", "2"}}), "", kDos},
            {"tnef_one_name_twice_and_a_part_after", "tnef_one_name_twice_and_a_part_after",
             tnef_mail(twice, "winmail.dat", "application/ms-tnef", tnef_mail_part("c.txt", "three")),
             "winmail.dat\nc.txt\nc-2.txt\nc-3.txt\n",
             part(twice, {{"c.txt", "one"}, {"c-2.txt", "two"}, {"c-3.txt", "three"}})},
            {"tnef_utf16_name", "tnef_utf16_name", tnef_mail(wide), "winmail.dat\nr\xc3\xa9sum\xc3\xa9.txt\n",
             part(wide, {{"r\xc3\xa9sum\xc3\xa9.txt", "N"}}), "", kLinux | kWine},
            {"", "tnef_utf16_name_on_dos", tnef_mail(wide), "winmail.dat\nr__sum__.txt\n",
             part(wide, {{"r__sum__.txt", "N"}}), "", kDos},
            {"tnef_utf16_surrogates", "tnef_utf16_surrogates", tnef_mail(surrogates),
             "winmail.dat\n\xf0\x9f\x98\x80 _x_.txt\n", part(surrogates, {{"\xf0\x9f\x98\x80 _x_.txt", "N"}}), "",
             kLinux},
            {"", "tnef_utf16_surrogates_on_dos", tnef_mail(surrogates), "winmail.dat\n______x_.txt\n",
             part(surrogates, {{"______x_.txt", "N"}}), "", kDos},
            {"tnef_8bit_name_without_charset", "tnef_8bit_name_without_charset", tnef_mail(cp1252),
             "winmail.dat\ncaf\xc3\xa9 \xe2\x82\xac.txt\n", part(cp1252, {{"caf\xc3\xa9 \xe2\x82\xac.txt", "N"}}), "",
             kLinux | kWine},
            {"tnef_device_name", "tnef_device_name", tnef_mail(device), "winmail.dat\nCON.TXT\n",
             part(device, {{"CON.TXT", "N"}}), "", kLinux},
            {"", "tnef_device_name_on_windows", tnef_mail(device), "winmail.dat\n_CON.TXT\n",
             part(device, {{"_CON.TXT", "N"}}), "", kWine | kDos},
            {"tnef_name_loses_its_folders", "tnef_name_loses_its_folders", tnef_mail(folders),
             "winmail.dat\nx.txt\n", part(folders, {{"x.txt", "N"}})},
            {"tnef_long_name_cut_to_100_bytes", "tnef_long_name_cut_to_100_bytes", tnef_mail(too_long),
             "winmail.dat\n" + std::string(100, 'n') + "\n", part(too_long, {{std::string(100, 'n'), "N"}}), "",
             kLinux | kWine},
            {"tnef_name_of_c1_controls_as_its_whole_value", "tnef_name_of_c1_controls_as_its_whole_value",
             tnef_mail(c1_controls), "winmail.dat\n" + std::string(60, '_') + "\n",
             part(c1_controls, {{std::string(60, '_'), "N"}}), "", kLinux | kWine},
            {"tnef_empty_long_name_gives_way", "tnef_empty_long_name_gives_way", tnef_mail(empty_long),
             "winmail.dat\nshort.txt\n", part(empty_long, {{"short.txt", "N"}})},
            {"tnef_names_passed_over", "tnef_names_passed_over", tnef_mail(passed_over),
             "winmail.dat\nshort.txt\n", part(passed_over, {{"short.txt", "N"}})},
            {"tnef_empty_data_gives_empty_file", "tnef_empty_data_gives_empty_file", tnef_mail(empty_data),
             "winmail.dat\nempty.txt\n", part(empty_data, {{"empty.txt", ""}})},
            {"tnef_message_alone_gives_no_file", "tnef_message_alone_gives_no_file", tnef_mail(message_only),
             "winmail.dat\n", part(message_only, {})},
            {"tnef_embedded_message_left_out", "tnef_embedded_message_left_out", tnef_mail(embedded),
             "winmail.dat\nkept.txt\n", part(embedded, {{"kept.txt", "kept"}})},
            {"tnef_ole_objects_left_out", "tnef_ole_objects_left_out", tnef_mail(ole), "winmail.dat\nkept.txt\n",
             part(ole, {{"kept.txt", "kept"}})},
            {"tnef_message_attribute_ends_attachment", "tnef_message_attribute_ends_attachment",
             tnef_mail(by_message_attribute), "winmail.dat\ni.txt\nj.txt\n",
             part(by_message_attribute, {{"i.txt", "I"}, {"j.txt", "J"}})},
            {"tnef_data_again_begins_attachment", "tnef_data_again_begins_attachment", tnef_mail(data_again),
             "winmail.dat\nk.txt\nattachment\n", part(data_again, {{"k.txt", "K1"}, {"attachment", "K2"}})},
            {"tnef_copy_of_data_passed_over", "tnef_copy_of_data_passed_over", tnef_mail(copy),
             "winmail.dat\nl.txt\n", part(copy, {{"l.txt", "L"}})},
            // Which parts are read (the disposition's parameter, as Outlook
            // writes it, makes the name small); a second winmail.dat is read
            // by its name before its number.
            {"tnef_second_winmail_is_read_too", "tnef_second_winmail_is_read_too",
             tnef_mail(titled, "winmail.dat", "application/ms-tnef", tnef_mail_part("winmail.dat", titled)),
             "winmail.dat\na.txt\nwinmail-2.dat\na-2.txt\n",
             part(titled, {{"a.txt", "ABC"}, {"winmail-2.dat", titled}, {"a-2.txt", "ABC"}}), "", kLinux | kWine},
            {"", "tnef_second_winmail_is_read_too_on_dos",
             tnef_mail(titled, "winmail.dat", "application/ms-tnef", tnef_mail_part("winmail.dat", titled)),
             "winmail.dat\na.txt\nwinmai-2.dat\na-2.txt\n",
             part(titled, {{"a.txt", "ABC"}, {"winmai-2.dat", titled}, {"a-2.txt", "ABC"}}), "", kDos},
            {"tnef_by_type_alone", "tnef_by_type_alone", tnef_mail(titled, "mail.dat", "Application/VND.MS-TNEF"),
             "mail.dat\na.txt\n", {{"mail.dat", titled}, {"a.txt", "ABC"}}},
            {"tnef_by_name_alone", "tnef_by_name_alone", tnef_mail(titled, "Win.DAT", "application/octet-stream"),
             "win.dat\na.txt\n", {{"win.dat", titled}, {"a.txt", "ABC"}}},
            {"tnef_other_part_is_not_read", "tnef_other_part_is_not_read",
             tnef_mail(titled, "data.bin", "application/octet-stream"), "data.bin\n", {{"data.bin", titled}}},
            {"tnef_type_with_parameters_only", "tnef_type_with_parameters_only",
             tnef_mail(titled, "x.dat", "application/ms-tnefx"), "x.dat\n", {{"x.dat", titled}}},
            // Damage.
            {"tnef_wrong_checksums_count", "tnef_wrong_checksums_count", tnef_mail(wrong_sum.bytes),
             "winmail.dat\nd.txt\n", part(wrong_sum.bytes, {{"d.txt", "DATA"}}), kDamaged},
            {"tnef_cut_off_in_data", "tnef_cut_off_in_data", tnef_mail(cut_off.substr(0, cut_off.size() - 6)),
             "winmail.dat\ne.txt\n", part(cut_off.substr(0, cut_off.size() - 6), {{"e.txt", "012345"}}), kDamaged},
            {"tnef_cut_off_in_title", "tnef_cut_off_in_title", tnef_mail(titled.substr(0, titled.size() - 20)),
             "winmail.dat\n", part(titled.substr(0, titled.size() - 20), {}), kDamaged},
            {"tnef_length_of_all_ones", "tnef_length_of_all_ones", tnef_mail(all_ones), "winmail.dat\nf.txt\n",
             part(all_ones, {{"f.txt", "rest of it"}}), kDamaged},
            {"tnef_bad_signature", "tnef_bad_signature", tnef_mail(bad_signature), "winmail.dat\n",
             part(bad_signature, {}), kNoStream},
            {"tnef_fewer_than_six_bytes", "tnef_fewer_than_six_bytes", tnef_mail(titled.substr(0, 5)),
             "winmail.dat\n", part(titled.substr(0, 5), {}), kNoStream},
            {"tnef_empty_part", "tnef_empty_part", tnef_mail(""), "winmail.dat\n", part("", {}), kNoStream},
            {"tnef_bad_level_stops_reading", "tnef_bad_level_stops_reading", tnef_mail(bad_level),
             "winmail.dat\ng.txt\n", part(bad_level, {{"g.txt", "G"}}), kDamaged},
            {"tnef_bytes_after_last_attribute", "tnef_bytes_after_last_attribute", tnef_mail(left_over),
             "winmail.dat\na.txt\n", part(left_over, {{"a.txt", "ABC"}}), kDamaged},
            {"tnef_unknown_property_type", "tnef_unknown_property_type", tnef_mail(bad_type),
             "winmail.dat\ntitle.txt\n", part(bad_type, {{"title.txt", "T"}}), kDamaged},
            {"tnef_property_count_past_end", "tnef_property_count_past_end", tnef_mail(count_past_end),
             "winmail.dat\ncounted.txt\n", part(count_past_end, {{"counted.txt", "P"}}), kDamaged},
            {"tnef_data_value_past_end", "tnef_data_value_past_end", tnef_mail(value_past_end),
             "winmail.dat\nv.txt\n", part(value_past_end, {{"v.txt", "only this"}}), kDamaged},
        };
    }();
    return rows;
}

}  // namespace support

#endif
