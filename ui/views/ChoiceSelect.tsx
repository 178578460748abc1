/** A labelled list of choices whose first entry, '', means « all ». */
export function ChoiceSelect({
  label,
  allLabel,
  choices,
  value,
  onChange,
  help,
}: {
  label: string;
  allLabel: string;
  choices: ReadonlyArray<readonly [key: string, label: string]>;
  value: string;
  onChange: (value: string) => void;
  /** What a choice means, shown on hover. */
  help?: (key: string) => string | undefined;
}) {
  return (
    <label>
      {label}
      <select value={value} title={help?.(value)} onChange={(event) => onChange(event.target.value)}>
        <option value="">{allLabel}</option>
        {choices.map(([key, text]) => (
          <option key={key} value={key} title={help?.(key)}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}
