# The releases, read from CHANGELOG.md, the one history of the versions: each "## [X.Y.Z] - DATE"
# heading (DATE is YYYY-MM-DD, or "Unreleased" for the version in development) and the summary
# paragraph under it. The version itself is the project's; the changelog's top entry must name it.
# Sets:
#   ZR_RELEASE_DATE       the date of this version (today's, or SOURCE_DATE_EPOCH's, in development)
#   ZR_METAINFO_RELEASES  the AppStream release list, newest first
#   ZR_DEBIAN_CHANGELOG   the package's changelog, an entry a version

# The day of the week of a date, for the package's changelog (Zeller's rule).
function(zr_weekday year month day out)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR index "(${day} + (13 * (${month} + 1)) / 5 + ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400) % 7")
  list(GET ZR_WEEKDAYS ${index} name)
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
set(ZR_WEEKDAYS Sat Sun Mon Tue Wed Thu Fri)
set(ZR_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# Words wrapped into lines of at most 76 columns, the first after "  * ", the others after "    ".
function(zr_debian_item text out)
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(result "  *")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 76)
      string(APPEND result "\n   ")
      set(line "   ")
    endif()
    string(APPEND result " ${word}")
    string(APPEND line " ${word}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(changelog "${CMAKE_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
file(READ "${changelog}" text)
string(REPLACE ";" "\\;" text "${text}")
# A lone bracket in a list element joins it with the elements after it, so the brackets are kept
# out of the list of lines and put back in each line.
string(REPLACE "[" "<zr-lb>" text "${text}")
string(REPLACE "]" "<zr-rb>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(versions "")
set(version "")
foreach(line IN LISTS lines)
  string(REPLACE "<zr-lb>" "[" line "${line}")
  string(REPLACE "<zr-rb>" "]" line "${line}")
  if(line MATCHES "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - (.*)$")
    set(version "${CMAKE_MATCH_1}")
    set(date_${version} "${CMAKE_MATCH_2}")
    set(summary_${version} "")
    set(reading ON)
    list(APPEND versions "${version}")
  elseif(version AND reading)
    if(line MATCHES "^#" OR (line STREQUAL "" AND NOT summary_${version} STREQUAL ""))
      set(reading OFF)
    elseif(NOT line STREQUAL "")
      string(APPEND summary_${version} " ${line}")
    endif()
  endif()
endforeach()

list(GET versions 0 newest)
if(NOT newest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's top entry is ${newest}; the project's version is ${PROJECT_VERSION}")
endif()

set(ZR_METAINFO_RELEASES "")
set(ZR_DEBIAN_CHANGELOG "")
foreach(version IN LISTS versions)
  set(date "${date_${version}}")
  string(STRIP "${summary_${version}}" summary)
  string(REPLACE "`" "" summary "${summary}")
  if(summary STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: ${version} has no summary paragraph under its heading")
  endif()
  if(date STREQUAL "Unreleased" AND version STREQUAL newest)
    string(TIMESTAMP date "%Y-%m-%d" UTC)
    set(type "development")
    set(distribution "UNRELEASED")
  elseif(date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    set(type "stable")
    set(distribution "unstable")
  else()
    message(FATAL_ERROR "CHANGELOG.md: ${version} has the date \"${date}\"; YYYY-MM-DD wanted (or Unreleased at the top)")
  endif()
  if(version STREQUAL PROJECT_VERSION)
    set(ZR_RELEASE_DATE "${date}")
  endif()

  string(REPLACE "&" "&amp;" xml "${summary}")
  string(REPLACE "<" "&lt;" xml "${xml}")
  string(REPLACE ">" "&gt;" xml "${xml}")
  string(APPEND ZR_METAINFO_RELEASES
    "    <release version=\"${version}\" date=\"${date}\" type=\"${type}\">\n"
    "      <description>\n        <p>${xml}</p>\n      </description>\n"
    "    </release>\n")

  string(SUBSTRING "${date}" 0 4 year)
  string(SUBSTRING "${date}" 5 2 month)
  string(SUBSTRING "${date}" 8 2 day)
  math(EXPR month "${month}")
  math(EXPR day "${day}")
  zr_weekday(${year} ${month} ${day} weekday)
  math(EXPR month_index "${month} - 1")
  list(GET ZR_MONTHS ${month_index} month_name)
  zr_debian_item("${summary}" item)
  string(APPEND ZR_DEBIAN_CHANGELOG
    "zelto-race (${version}) ${distribution}; urgency=medium\n\n${item}\n\n"
    " -- Zelto Race Team <team@zelto-race.example>  ${weekday}, ${day} ${month_name} ${year} 12:00:00 +0000\n\n")
endforeach()
string(STRIP "${ZR_METAINFO_RELEASES}" ZR_METAINFO_RELEASES)
string(STRIP "${ZR_DEBIAN_CHANGELOG}" ZR_DEBIAN_CHANGELOG)
