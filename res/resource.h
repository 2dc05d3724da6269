// Resource and control identifiers shared by the resource script and the program.
#ifndef PLANKVIEW_RESOURCE_H
#define PLANKVIEW_RESOURCE_H

// Dialog templates.
#define IDD_VIEWER 102
#define IDD_SPLIT 129

// Icons.
#define IDR_MAINFRAME 128

// Viewer window: buttons.
#define IDC_BACK 3
#define IDC_END 4
#define IDC_BEGINNING 5
#define IDC_SPLIT 6
#define IDC_JOIN 7
#define IDC_BROWSE 1002
#define IDC_SET 1005
#define IDC_GO 1007

// Viewer window: boxes.
#define IDC_PATH 1001
#define IDC_DISPLAY 1003
#define IDC_JUMP 1004
#define IDC_JUMPTO 1006
#define IDC_FILESIZE 1008
#define IDC_POSITION 1009
#define IDC_ENCODING 1019
#define IDC_HEX 1020
#define IDC_WRAP 1021
#define IDC_STATUS 1040
#define IDC_FILESIZE_LABEL 1045
#define IDC_POSITION_LABEL 1046
#define IDC_FOLLOW 1050
#define IDC_LINE 1051
#define IDC_LINE_LABEL 1052

// Viewer window: its shortcuts (Ctrl+O, Ctrl+F, F3, Shift+F3) and its menu bar.
// The menu's File and Search items send the ids of the buttons and keys they
// stand for; the View items toggle the check boxes, Help opens the About box.
#define IDR_VIEWER_KEYS 131
#define IDR_VIEWER_MENU 133
#define ID_VIEW_HEX 32774
#define ID_VIEW_WRAP 32775
#define ID_HELP_ABOUT 32776
#define ID_VIEW_FOLLOW 32777
#define ID_VIEW_RELOAD 32778
#define ID_VIEW_GOTO_LINE 32779
#define ID_VIEW_FIXED_FONT 32780
// File menu: the files opened last, most recent first (up to eight ids from the first).
#define ID_FILE_RECENT_FIRST 32790
#define ID_FILE_RECENT_LAST 32797

// Go to Line dialog.
#define IDD_GOTO_LINE 134
#define IDC_LINE_NUMBER 1060
#define IDC_LINE_RANGE 1061

// Split options dialog.
#define IDC_MAXSIZE 1010
#define IDC_EQUALSIZE 1011
#define IDC_SPECIFICCOUNT 1012
#define IDC_FILECOUNT 1013
#define IDC_MASK 1014
#define IDC_INCREMENTER 1015
#define IDC_EXTENSION 1016
#define IDC_CHECKSUMS 1022
#define IDC_LINE_ENDS 1023
#define IDC_SIZE_UNIT 1041
#define IDC_PRESETS 1042
#define IDC_PLAN 1043
#define IDC_PARTS_FOLDER 1044
// Parts of N lines, the header line in every part, names like the source's,
// the parts' folder and the defaults. 1045 and 1046 are the viewer's labels
// too: control ids need only be unique within one dialog.
#define IDC_LINECOUNT_MODE 1045
#define IDC_LINES_PER_FILE 1046
#define IDC_REPEAT_HEADER 1047
#define IDC_DIGITS 1048
#define IDC_NAME_AFTER_SOURCE 1049
#define IDC_CHOOSE_FOLDER 1054
#define IDC_DEFAULTS 1055

// About box (dialog, strings, controls) and its system-menu command.
// IDC_LINK and IDC_BUILD share 1013 and 1014 with IDC_FILECOUNT and IDC_MASK
// on purpose: control ids only need to be unique within one dialog, and these
// are the numbers the dialogs have always had.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDS_LINK_URL 102
#define IDC_LINK 1013
#define IDC_BUILD 1014
#define IDM_ABOUTBOX 0x0010

// Find dialog (dialog, controls), its system-menu entry and the viewer's
// commands for Ctrl+F, F3 and Shift+F3; its direction.
#define IDD_FIND 130
#define IDC_FIND_TEXT 1017
#define IDC_MATCH_CASE 1018
#define IDS_FIND 103
#define IDM_FIND 0x0020
#define ID_FIND 32771
#define ID_FIND_NEXT 32772
#define ID_FIND_PREVIOUS 32773
#define IDC_FIND_UP 1023
#define IDC_FIND_DOWN 1024
#define IDC_FIND_REGEX 1025
#define IDC_FIND_ALL 1026
#define IDC_FIND_WRAP 1027

// Find All: the results window (dialog, controls) and what it and the Find say.
#define IDD_FIND_RESULTS 135
#define IDC_RESULTS_LIST 1070
#define IDC_RESULTS_LINE 1071
#define IDC_SAVE_LINES 1072
#define IDS_REGEX_INVALID 190
#define IDS_REGEX_TOO_COMPLEX 191
#define IDS_MATCHES 192
#define IDS_ONE_MATCH 193
#define IDS_NO_MATCHES 194
#define IDS_MATCHES_CANCELLED 195
#define IDS_MATCHES_CAPPED 196
#define IDS_FIND_WRAPPED_BEGINNING 197
#define IDS_FIND_WRAPPED_END 198
#define IDS_FINDING_ALL 199
#define IDS_SAVE_LINES_TITLE 200
#define IDS_COLUMN_LINE 201
#define IDS_COLUMN_POSITION 202
#define IDS_COLUMN_TEXT 203
#define IDS_MATCHES_ONE_LINE 204

// The program's own messages.
#define IDS_CANNOT_FIND 104
#define IDS_NO_FILE_TO_SPLIT 105
#define IDS_JUMP_RANGE 106
#define IDS_NEED_ONE_BYTE 107
#define IDS_NEED_TWO_BYTES 108
#define IDS_NEED_TWO_FILES 109
#define IDS_TOO_FEW_BYTES 110
#define IDS_OUTPUT_OPEN 111
#define IDS_SPLIT_CANCELLED 112
#define IDS_SPLIT_CANCELLED_FIRST 113

// The progress window of a long job (a split, a Find) and its texts.
#define IDD_PROGRESS 132
#define IDC_PROGRESS_BAR 1030
#define IDC_PROGRESS_STEP 1031
#define IDC_PROGRESS_AMOUNTS 1032
#define IDS_SPLITTING 114
#define IDS_FINDING 115
#define IDS_PART_STEP 116
#define IDS_SEARCHING_STEP 117
#define IDS_AMOUNTS 118
#define IDS_AMOUNTS_SO_FAR 119
#define IDS_ONE_SECOND 120
#define IDS_SECONDS 121
#define IDS_ONE_MINUTE 122
#define IDS_MINUTES 123
#define IDS_HOURS 124
#define IDS_SPLITTING_REASON 125

// Asking before a split replaces files, and joining the parts again.
#define IDS_REPLACE_ONE 126
#define IDS_REPLACE_MANY 127
#define IDS_JOIN_TITLE 128
#define IDS_JOIN_SAVE_TITLE 129
#define IDS_JOINING 130
#define IDS_JOIN_INTO_PART 131
#define IDS_JOIN_MISSING 132
#define IDS_JOIN_DAMAGED 133
#define IDS_JOINED 134
#define IDS_JOIN_BAD_LIST 160
#define IDS_JOIN_ONLY_PART 161
#define IDS_JOINED_CHECKED 162
#define IDS_JOINED_ONE 163
#define IDS_JOINED_ONE_CHECKED 164
#define IDS_REPLACE_ONE_OTHER 165
#define IDS_MANY_FILES 166
#define IDS_PART_NAMED_LIKE_LIST 167
#define IDS_CHECK_STEP 168

// A file that changes while it is shown, or while a split copies it.
#define IDS_LIVE_SHORTER 170
#define IDS_LIVE_SHORTER_FOLLOWING 171
#define IDS_LIVE_REPLACED 172
#define IDS_LIVE_DELETED 173
#define IDS_PARTS_WRITTEN_GREW 174
#define IDS_ONE_PART_WRITTEN_GREW 175
#define IDS_SPLIT_SHORTER 176
#define IDS_SPLIT_SHORTER_FIRST 177

// Lines: the line of the block shown, Go to Line, and the wait for the count.
#define IDS_LINE_OF 180
#define IDS_LINE_COUNTING 181
#define IDS_LINE_NOT_COUNTED 182
#define IDS_LINE_RANGE 183
#define IDS_LINE_RANGE_COUNTING 184
#define IDS_LINE_OUT_OF_RANGE 185
#define IDS_COUNTING_LINES 186

// The viewer's caption with a file open, and its line after a split.
#define IDS_CAPTION_WITH_FILE 135
#define IDS_PARTS_WRITTEN 136
#define IDS_ONE_PART_WRITTEN 137

// The split options dialog: its lists' entries and the line saying what the
// split will write.
#define IDS_UNIT_BYTES 140
#define IDS_UNIT_KB 141
#define IDS_UNIT_MB 142
#define IDS_UNIT_GB 143
#define IDS_PRESET_MAIL 144
#define IDS_PRESET_CD_650 145
#define IDS_PRESET_CD_700 146
#define IDS_PRESET_FAT32 147
#define IDS_PRESET_DVD 148
#define IDS_PRESET_DVD_DUAL 149
#define IDS_PRESET_BLU_RAY 150
#define IDS_PLAN_PARTS 151
#define IDS_PLAN_ONE_PART 152
#define IDS_PLAN_SIZE 153
#define IDS_PLAN_SIZE_ONE_BYTE 154
#define IDS_PLAN_LAST_TWO 155
#define IDS_PLAN_BETWEEN 156
#define IDS_PLAN_LINES_BY_SIZE 157
#define IDS_PLAN_LINES_BY_SIZE_ONE_BYTE 158
#define IDS_PLAN_LINES_BY_COUNT 159

// Data splits: parts of N lines, the header line repeated, the parts' folder,
// and the join of parts that repeat it.
#define IDS_NEED_ONE_LINE 210
#define IDS_HEADER_TOO_LONG 211
#define IDS_HEADER_FILLS_PART 212
#define IDS_JOIN_STRIP_HEADER 213
#define IDS_PLAN_LINES 214
#define IDS_PLAN_ONE_LINE 215
#define IDS_PLAN_LINES_COUNTING 216
#define IDS_CHOOSE_FOLDER_TITLE 217

// The join of parts that repeat their header line.
#define IDS_JOIN_HEADER_GONE 240

#endif
