# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The program's one version and history. The About dialog's change history (Memo1 in
# forms/frm_about.ui, newest first) is the record: its texts are shown exactly as written there.
# Everything else that names a release must agree with it, and this file checks that they do,
# naming every place that does not:
#   - the dialog's version line (Label2) is the start of the history's first line;
#   - project()'s VERSION is the newest release (the history writes 1.0.3 as "1.003");
#   - the Debian changelog (packaging/changelog.in) has one entry for each release of the history,
#     in its order, with its version and date;
#   - so has the AppStream metainfo (packaging/lunar-calendar.metainfo.xml.in), its <release>s.
# The manual page's date (LUNAR_RELEASE_DATE) and the Windows version resources and manifest
# (PROJECT_VERSION) are derived, and so agree by themselves. A new release therefore means a new
# first line of the history, and project()'s version, the changelog's and the metainfo's entries
# to match; a version bumped in one place only stops the configure.
#
# Included by CMakeLists.txt after project(), where it sets LUNAR_RELEASE_DATE (YYYY-MM-DD, the
# newest release's). Also runs on its own, as the tests do:
#   cmake -DPROJECT_VERSION=1.0.4 [-DLUNAR_SOURCE_DIR=DIR] -P packaging/release-history.cmake

if(NOT LUNAR_SOURCE_DIR)
    get_filename_component(LUNAR_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# "1.003 (16.02.2011)" -> version 1.0.3, date 2011-02-16 (the out variables <prefix>_VERSION,
# <prefix>_DATE); the history's versions have a major number and three digits, the first the minor
# number, the other two the patch.
function(_lunar_history_release text prefix)
    if(NOT text MATCHES "^([0-9]+)\\.([0-9])([0-9][0-9]) \\(([0-9][0-9])\\.([0-9][0-9])\\.([0-9][0-9][0-9][0-9])\\)")
        set(${prefix}_VERSION "" PARENT_SCOPE)
        return()
    endif()
    math(EXPR patch "${CMAKE_MATCH_3}")
    set(${prefix}_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${patch}" PARENT_SCOPE)
    set(${prefix}_DATE "${CMAKE_MATCH_6}-${CMAKE_MATCH_5}-${CMAKE_MATCH_4}" PARENT_SCOPE)
endfunction()

# The text of the <string> of property 'property' of the widget 'widget' in a .ui file's content.
function(_lunar_ui_string content widget property out)
    string(FIND "${content}" "name=\"${widget}\">" at)
    set(${out} "" PARENT_SCOPE)
    if(at LESS 0)
        return()
    endif()
    string(SUBSTRING "${content}" ${at} -1 rest)
    string(FIND "${rest}" "<property name=\"${property}\">" at)
    if(at LESS 0)
        return()
    endif()
    string(SUBSTRING "${rest}" ${at} -1 rest)
    if(rest MATCHES "<string>([^<]*)</string>")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
endfunction()

function(lunar_check_release_history)
    set(ui_file ${LUNAR_SOURCE_DIR}/forms/frm_about.ui)
    set(changelog_file ${LUNAR_SOURCE_DIR}/packaging/changelog.in)
    set(metainfo_file ${LUNAR_SOURCE_DIR}/packaging/lunar-calendar.metainfo.xml.in)
    file(READ "${ui_file}" ui)
    _lunar_ui_string("${ui}" Label2 text label)
    _lunar_ui_string("${ui}" Memo1 plainText history)

    # The releases of the history: the lines that start with a version and a date.
    string(REPLACE ";" "," history "${history}")
    string(REPLACE "\n" ";" lines "${history}")
    set(releases)
    foreach(line IN LISTS lines)
        _lunar_history_release("${line}" line)
        if(line_VERSION)
            list(APPEND releases "${line_VERSION} ${line_DATE}")
        endif()
    endforeach()
    if(NOT releases)
        message(FATAL_ERROR "The About dialog's history (Memo1 in ${ui_file}) names no release "
            "(a line starting like \"1.003 (16.02.2011)\")")
    endif()
    list(GET releases 0 newest)
    string(REPLACE " " ";" newest "${newest}")
    list(GET newest 0 newest_version)
    list(GET newest 1 newest_date)

    set(disagree)
    _lunar_history_release("${label}" label)
    if(NOT label_VERSION OR NOT "${label_VERSION} ${label_DATE}" STREQUAL "${newest_version} ${newest_date}")
        list(APPEND disagree "the About dialog's version line (Label2 in forms/frm_about.ui) reads \"${label}\"")
    endif()
    if(NOT PROJECT_VERSION STREQUAL newest_version)
        list(APPEND disagree "project() in CMakeLists.txt says VERSION ${PROJECT_VERSION}")
    endif()

    # Debian's changelog: "lunar-calendar (1.0.3) ..." then " -- ...  Wed, 16 Feb 2011 12:00:00 +0300".
    file(READ "${changelog_file}" changelog)
    string(REGEX MATCHALL "(^|\n)lunar-calendar \\([^)]*\\)|\n -- [^\n]*  [A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9]"
        changelog_lines "${changelog}")
    set(changelog_releases)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    foreach(line IN LISTS changelog_lines)
        if(line MATCHES "lunar-calendar \\(([^)]*)\\)$")
            set(version "${CMAKE_MATCH_1}")
        elseif(line MATCHES "([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])$")
            list(FIND months "${CMAKE_MATCH_2}" month)
            math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
            if(month LESS 10)
                set(month "0${month}")
            endif()
            list(APPEND changelog_releases "${version} ${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT changelog_releases STREQUAL releases)
        list(JOIN changelog_releases ", " words)
        list(APPEND disagree "the Debian changelog (packaging/changelog.in) has the releases ${words}")
    endif()

    # AppStream: <release version="1.0.3" date="2011-02-16">.
    file(READ "${metainfo_file}" metainfo)
    string(REGEX MATCHALL "<release version=\"[^\"]*\" date=\"[^\"]*\"" metainfo_lines "${metainfo}")
    set(metainfo_releases)
    foreach(line IN LISTS metainfo_lines)
        string(REGEX REPLACE "<release version=\"([^\"]*)\" date=\"([^\"]*)\"" "\\1 \\2" line "${line}")
        list(APPEND metainfo_releases "${line}")
    endforeach()
    if(NOT metainfo_releases STREQUAL releases)
        list(JOIN metainfo_releases ", " words)
        list(APPEND disagree "the AppStream metainfo (packaging/lunar-calendar.metainfo.xml.in) has the releases ${words}")
    endif()

    if(disagree)
        list(JOIN releases ", " history_words)
        list(JOIN disagree ";\n  " disagree)
        message(FATAL_ERROR "The program's version is not the same everywhere. The About dialog's "
            "history (Memo1 in forms/frm_about.ui) names the releases ${history_words}, newest first, "
            "so the version is ${newest_version} of ${newest_date}; but\n  ${disagree}.\n"
            "A new release is a new first line of the history, and the same version and date in each "
            "of these places.")
    endif()
    set(LUNAR_RELEASE_DATE "${newest_date}" PARENT_SCOPE)
endfunction()

lunar_check_release_history()
