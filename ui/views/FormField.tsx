import type { InputHTMLAttributes, ReactNode } from 'react';

interface FormFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'value' | 'onChange'> {
  id: string;
  icon: ReactNode;
  label: string;
  value: string;
  onValueChange: (value: string) => void;
}

/** One labelled field of the site form: the label's icon and text over the input. */
export function FormField({ id, icon, label, value, onValueChange, ...input }: FormFieldProps) {
  return (
    <div className="form-group">
      <label htmlFor={id}>
        {icon}
        {label}
      </label>
      <input id={id} value={value} onChange={(event) => onValueChange(event.target.value)} {...input} />
    </div>
  );
}
