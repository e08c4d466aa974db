# Writes OUT from IN with the window's title (AppTitle, in TITLE_FILE as
# game_tables wrote it) where IN says @APP_TITLE@.
file(READ "${TITLE_FILE}" title)
file(READ "${IN}" text)
string(REPLACE "@APP_TITLE@" "${title}" text "${text}")
file(WRITE "${OUT}" "${text}")
