"""The common settings file as the program reads it, for the scripted sessions: they read the
data-change password from the file numora-data demo wrote, since numora-data never prints it."""


def settings_field(path, number):
    """Field `number` (1-based) of a common settings file as the program's field reader cuts it:
    CP932 text, a comma or a line break ends a field, blanks in front are skipped, a field in
    double quotes may hold commas."""
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    fields, i = [], 0
    while i <= len(text) and len(fields) < number:
        while i < len(text) and text[i] in " \t":
            i += 1
        if i < len(text) and text[i] == '"':
            close = text.find('"', i + 1)
            close = len(text) if close < 0 else close
            value, i = text[i + 1:close], close + 1
            while i < len(text) and text[i] not in ",\r\n":
                i += 1
        else:
            start = i
            while i < len(text) and text[i] not in ",\r\n":
                i += 1
            value = text[start:i]
        fields.append(value)
        if i < len(text) and text[i] == "\r" and text[i + 1:i + 2] == "\n":
            i += 1
        i += 1
    return fields[number - 1] if len(fields) >= number else ""
