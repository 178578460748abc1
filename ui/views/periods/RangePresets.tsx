import { PRESETS, presetRange, type CalendarRange, type PresetId } from '../../format/periods';

interface Props {
  /** The range the fields hold, to show the preset it matches. */
  range: CalendarRange;
  onChoose: (range: CalendarRange) => void;
}

/** The preset list beside the dashboard's date fields; the fields stay editable. */
export function RangePresets({ range, onChoose }: Props) {
  // Worked out at each drawing so that a preset chosen yesterday no longer shows as today's.
  const matching = PRESETS.find(({ id }) => {
    const preset = presetRange(id);
    return preset.start === range.start && preset.end === range.end;
  });
  return (
    <select
      className="range-presets"
      aria-label="Période prédéfinie"
      value={matching?.id ?? ''}
      onChange={(event) => {
        const id = event.target.value as PresetId | '';
        if (id !== '') onChoose(presetRange(id));
      }}
    >
      <option value="" disabled>
        Période…
      </option>
      {PRESETS.map(({ id, label }) => (
        <option key={id} value={id}>
          {label}
        </option>
      ))}
    </select>
  );
}
